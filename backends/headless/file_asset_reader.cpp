/*
 * Reads assets from disk as a whole, as a leading part or as a mapping, with each path going
 * through describe() first. The two copying reads throw std::runtime_error naming that path when
 * the file cannot be opened or read.
 */
#include "backends/headless/file_asset_reader.h"

#include <fstream>
#include <stdexcept>

#include "backends/posix/mapped_file.h"

std::vector<std::uint8_t> FileAssetReader::read(const std::string& relativePath) const
{
    const std::string path = describe(relativePath);
    // Opening at the end lets tellg() give the size, so the buffer is allocated once.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        throw std::runtime_error("cannot open asset file " + path);
    const std::streamoff size = in.tellg();
    if (size < 0)
        throw std::runtime_error("cannot read asset file " + path);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    // An empty file skips the read and gives an empty vector.
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size))
        throw std::runtime_error("cannot read asset file " + path);
    return bytes;
}

std::vector<std::uint8_t> FileAssetReader::readStart(const std::string& relativePath, std::size_t n) const
{
    const std::string path = describe(relativePath);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open asset file " + path);
    std::vector<std::uint8_t> bytes(n);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(n));
    // A file shorter than n sets eof and fail but not bad, so it is no error: asking for 4096
    // bytes of a 100-byte file returns 100.
    if (in.bad())
        throw std::runtime_error("cannot read asset file " + path);
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

std::shared_ptr<const FileBytes> FileAssetReader::open(const std::string& relativePath) const
{
    return MappedFile::open(describe(relativePath));
}
