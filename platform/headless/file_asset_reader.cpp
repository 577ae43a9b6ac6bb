/*
 * Copies a whole file from disk into a vector; an empty file gives an empty one.
 */
#include "platform/headless/file_asset_reader.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

std::vector<std::uint8_t> FileAssetReader::read(const std::string& relativePath) const
{
    const std::string path = describe(relativePath);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open asset file " + path);
    // The extra parentheses keep this from declaring a function; istreambuf_iterator, unlike
    // istream_iterator, skips no whitespace.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw std::runtime_error("cannot read asset file " + path);
    return bytes;
}
