/*
 * Serves asset files from memory: add() stores bytes under a path, replacing any earlier ones, and
 * read() returns a copy or throws.
 */
#include "backends/web/web_asset_reader.h"

#include <stdexcept>

void WebAssetReader::add(const std::string& relativePath, std::vector<std::uint8_t> bytes)
{
    files_[relativePath] = std::move(bytes);
}

std::vector<std::uint8_t> WebAssetReader::read(const std::string& relativePath) const
{
    auto it = files_.find(relativePath);
    if (it == files_.end())
        throw std::runtime_error("missing asset file " + describe(relativePath));
    return it->second;
}
