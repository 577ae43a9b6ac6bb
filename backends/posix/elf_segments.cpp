/*
 * Looks at a shared object's leading identification bytes, picks the 32- or 64-bit header layout
 * from them, and compares the file range of each loadable segment with the file's length. damage()
 * opens the file and chooses the layout; checkClass() goes on with the same stream and returns the
 * first fault it meets as text. An empty string means no objection, which also covers files that
 * cannot be judged here.
 */
#include "backends/posix/elf_segments.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#if defined(__linux__) || defined(__FreeBSD__)
#include <elf.h>
#define TABUH_HAVE_ELF 1
#endif

#ifdef TABUH_HAVE_ELF

namespace {

// The program headers' loadable segments of one ELF class, checked against the file's size.
template <class Ehdr, class Phdr>
std::string checkClass(std::ifstream& in, std::uint64_t size, const std::string& path)
{
    Ehdr eh{};
    if (size < sizeof eh || !in.seekg(0).read(reinterpret_cast<char*>(&eh), sizeof eh))
        return path + " is damaged: it ends within its ELF header";
    if (eh.e_phnum == 0)
        return {};
    if (eh.e_phentsize != sizeof(Phdr))
        return {};  // a layout the loader judges
    // Widened to 64 bits before multiplying, so 32-bit fields cannot wrap: an offset of 64 with 7
    // entries of 56 bytes ends at 456. The separate test of e_phoff keeps a huge 64-bit offset
    // from wrapping the sum unnoticed.
    const std::uint64_t tableEnd = std::uint64_t(eh.e_phoff) + std::uint64_t(eh.e_phnum) * sizeof(Phdr);
    if (eh.e_phoff >= size || tableEnd > size)
        return path + " is damaged: its program headers lie past its end (" + std::to_string(size) + " bytes)";
    std::vector<Phdr> ph(eh.e_phnum);
    if (!in.seekg(std::streamoff(eh.e_phoff))
             .read(reinterpret_cast<char*>(ph.data()), std::streamsize(tableEnd - eh.e_phoff)))
        return path + " cannot be read";
    for (std::size_t i = 0; i < ph.size(); ++i) {
        // A segment with no bytes in the file is only zero-filled memory, so its offset does not
        // matter.
        if (ph[i].p_type != PT_LOAD || ph[i].p_filesz == 0)
            continue;
        const std::uint64_t from = ph[i].p_offset, to = from + std::uint64_t(ph[i].p_filesz);
        // to < from catches a sum that wrapped; a segment ending exactly at the file's size is
        // accepted.
        if (to < from || to > size)
            return path + " is damaged: its segment " + std::to_string(i) + " (bytes " + std::to_string(from) + " to " +
                   std::to_string(to) + ") lies past its end (" + std::to_string(size) + " bytes)";
    }
    return {};
}

}  // namespace

std::string ElfSegments::damage(const std::string& path)
{
    // Opened at its end, so that tellg() gives the size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return {};  // missing or unreadable: the loader says so
    const auto end = in.tellg();
    if (end < 0)
        return {};
    const std::uint64_t size = std::uint64_t(end);
    unsigned char ident[EI_NIDENT] = {};
    if (size < EI_NIDENT || !in.seekg(0).read(reinterpret_cast<char*>(ident), EI_NIDENT))
        return {};
    if (std::memcmp(ident, ELFMAG, SELFMAG) != 0 || ident[EI_VERSION] != EV_CURRENT)
        return {};
    if (ident[EI_CLASS] == ELFCLASS64)
        return checkClass<Elf64_Ehdr, Elf64_Phdr>(in, size, path);
    if (ident[EI_CLASS] == ELFCLASS32)
        return checkClass<Elf32_Ehdr, Elf32_Phdr>(in, size, path);
    return {};
}

#else

std::string ElfSegments::damage(const std::string&) { return {}; }

#endif
