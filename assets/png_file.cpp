/*
 * Checks a PNG file's structure without decoding its pixels. check reads the size from the header,
 * then walks the chunks up to the end chunk and compares each stored CRC with the result of crc32,
 * which runs on tables built at compile time. A fault throws an error that names the file and the
 * reason.
 */
#include "assets/png_file.h"

#include <array>
#include <cstring>
#include <stdexcept>

namespace {

// Slicing-by-8 tables of the reflected polynomial 0xEDB88320: eight bytes per step.
using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr Tables makeTables()
{
    Tables t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    // Each row needs the one before: t[s][i] is t[0][i] carried on over s zero bytes, so crc32 can
    // look up eight bytes separately and XOR the results.
    for (std::size_t s = 1; s < 8; ++s)
        for (std::size_t i = 0; i < 256; ++i)
            t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    return t;
}

constexpr Tables kTables = makeTables();

std::uint32_t be32(const std::uint8_t* p)
{
    // The casts come before the shifts because a byte promotes to int, where 0x89 shifted by 24
    // would not fit.
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// The largest image the app draws, on either side.
constexpr std::uint32_t kMaxSide = 16384;

}  // namespace

std::uint32_t PngFile::crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc)
{
    // Inverting on entry and exit lets calls be chained by passing one part's result as crc for
    // the next; empty input returns crc unchanged.
    std::uint32_t c = ~crc;
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    for (; n >= 8; n -= 8, p += 8) {
        const std::uint32_t lo = c ^ (std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                         std::uint32_t(p[3]) << 24);
        c = kTables[7][lo & 0xFF] ^ kTables[6][(lo >> 8) & 0xFF] ^ kTables[5][(lo >> 16) & 0xFF] ^
            kTables[4][lo >> 24] ^ kTables[3][p[4]] ^ kTables[2][p[5]] ^ kTables[1][p[6]] ^ kTables[0][p[7]];
    }
    for (; n > 0; --n, ++p)
        c = kTables[0][(c ^ *p) & 0xFF] ^ (c >> 8);
    return ~c;
}

PngFile::Size PngFile::check(std::span<const std::uint8_t> b, const std::string& where)
{
    static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto fail = [&](const std::string& why) { throw std::runtime_error("corrupt picture file " + where + ": " + why); };
    // The 33 bytes are the signature's 8 and a whole header chunk's 25. Testing them first keeps
    // the reads up to byte 23 inside the file.
    if (b.size() < 33 || std::memcmp(b.data(), sig, 8) != 0 || std::memcmp(b.data() + 12, "IHDR", 4) != 0)
        fail("not a PNG image");
    Size size{be32(b.data() + 16), be32(b.data() + 20)};
    if (size.w == 0 || size.h == 0 || size.w > kMaxSide || size.h > kMaxSide)
        fail("bad image size");
    std::size_t at = 8;
    bool data = false;
    for (;;) {
        // at never passes b.size(), so the subtraction cannot wrap. A chunk takes at least 12
        // bytes: length, type and CRC of 4 each.
        if (b.size() - at < 12)
            fail("cut short at byte " + std::to_string(at) + " (no end chunk)");
        const std::uint32_t length = be32(b.data() + at);
        const char* type = reinterpret_cast<const char*>(b.data() + at + 4);
        std::string name(type, 4);
        for (char& c : name)
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
                c = '?';  // a damaged type, shown on one line
        // With 27 bytes left, a length of up to 15 fits. Subtracting from the size avoids a sum
        // that could overflow.
        if (length > 0x7FFFFFFFu || b.size() - at - 12 < length)
            fail("chunk " + name + " at byte " + std::to_string(at) + " runs past the end of the file");
        const std::uint32_t stored = be32(b.data() + at + 8 + length);
        // The CRC covers the type and the data but not the length field.
        if (crc32(b.subspan(at + 4, std::size_t(length) + 4)) != stored)
            fail("chunk " + name + " at byte " + std::to_string(at) + " is damaged (its CRC does not match)");
        at += std::size_t(length) + 12;
        if (name == "IDAT")
            data = true;
        if (name == "IEND")
            break;
    }
    if (!data)
        fail("no image data");
    if (at != b.size())
        fail(std::to_string(b.size() - at) + " bytes after the end chunk");
    return size;
}
