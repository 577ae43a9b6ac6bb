#pragma once

#include <cstdint>
#include <span>
#include <string>

// Checks a PNG file's structure without decoding it: the signature, the
// image header first, every chunk whole and its CRC right, image data
// present and the end chunk last. A file cut short or damaged anywhere in
// its body fails here, at start, with its name, instead of when it is
// first drawn.
class PngFile {
public:
    struct Size {
        std::uint32_t w = 0, h = 0;
    };
    // The image's pixel size; throws std::runtime_error naming `where` and the fault.
    static Size check(std::span<const std::uint8_t> bytes, const std::string& where);
    // The CRC-32 (ISO 3309, as PNG and zlib use it) of the bytes, continuing from an earlier one.
    static std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);
};
