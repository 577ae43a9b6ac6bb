/*
 * Gives an asset file's bytes as a shared FileBytes object. With mmap, open() maps the whole file
 * and the object unmaps it when destroyed, while readAhead() turns a span of those bytes into a
 * page-aligned hint to the system. Without mmap, open() copies the file into a HeldBytes, and
 * readAhead() has nothing left to do.
 */
#include "backends/posix/mapped_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/held_bytes.h"

#if (defined(__unix__) || defined(__APPLE__)) && !defined(__EMSCRIPTEN__)
#define TABUH_HAVE_MMAP 1
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef TABUH_HAVE_MMAP

std::shared_ptr<const FileBytes> MappedFile::open(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open asset file " + path + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw std::runtime_error("cannot read asset file " + path + ": not a regular file");
    }
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    // mmap refuses a length of zero, so an empty file gets an empty buffer instead of a mapping.
    if (size == 0) {
        ::close(fd);
        return std::make_shared<const HeldBytes>(std::vector<std::uint8_t>{});
    }
    void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // Saved before close(), which may overwrite errno.
    const int mapError = errno;
    ::close(fd);  // the mapping keeps the file
    if (at == MAP_FAILED)
        throw std::runtime_error("cannot map asset file " + path + ": " + std::strerror(mapError));
    // A touch reads its own page, not the megabytes around it: opening a
    // song reads its header, and only readAhead brings in the rest.
    ::posix_madvise(at, size, POSIX_MADV_RANDOM);
    // The constructor is private, so make_shared could not call it.
    return std::shared_ptr<const FileBytes>(new MappedFile(static_cast<const std::uint8_t*>(at), size));
}

MappedFile::~MappedFile() { ::munmap(const_cast<std::uint8_t*>(data_), size_); }

void MappedFile::readAhead(std::span<const std::uint8_t> part) const
{
    // A span from outside this mapping is ignored, since the offsets below only make sense within
    // it.
    if (part.empty() || part.data() < data_ || part.data() + part.size() > data_ + size_)
        return;
    const std::size_t first = std::size_t(part.data() - data_), last = first + part.size();
    {
        std::lock_guard lock(askedMutex_);
        // One earlier range must hold the whole part: after 0 to 100 and 100 to 200, a request for
        // 50 to 150 is still passed on. The lock covers only this list, not the system call.
        for (const auto& [from, to] : asked_)
            if (from <= first && last <= to)
                return;
        asked_.emplace_back(first, last);
    }
    const long page = ::sysconf(_SC_PAGESIZE);
    // The advice must start on a page boundary: with 4096-byte pages, address 10000 is rounded
    // down to 8192. The mask relies on the page size being a power of two.
    const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(part.data()) & ~std::uintptr_t(page - 1);
    const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(part.data() + part.size());
    ::posix_madvise(reinterpret_cast<void*>(from), to - from, POSIX_MADV_WILLNEED);
}

#else

std::shared_ptr<const FileBytes> MappedFile::open(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open asset file " + path);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw std::runtime_error("cannot read asset file " + path);
    return std::make_shared<const HeldBytes>(std::move(bytes));
}

MappedFile::~MappedFile() = default;

void MappedFile::readAhead(std::span<const std::uint8_t>) const {}

#endif
