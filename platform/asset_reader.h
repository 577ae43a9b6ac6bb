#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/held_bytes.h"

// Reads the app's shipped asset files by their path relative to the asset
// folder (beside the executable; on Android, inside the package). A file
// that is missing or unreadable throws std::runtime_error naming it.
class AssetReader {
public:
    virtual ~AssetReader() = default;
    // The whole file's bytes.
    virtual std::vector<std::uint8_t> read(const std::string& relativePath) const = 0;
    // The file's first bytes, up to n (fewer if the file is shorter): a
    // header, read without the rest. By default the whole file is read.
    virtual std::vector<std::uint8_t> readStart(const std::string& relativePath, std::size_t n) const
    {
        auto bytes = read(relativePath);
        if (bytes.size() > n)
            bytes.resize(n);
        return bytes;
    }
    // The whole file, held for as long as the result lives: mapped where
    // the platform can map its files, so that nothing is read until it is
    // touched. By default the file is read into memory.
    virtual std::shared_ptr<const FileBytes> open(const std::string& relativePath) const
    {
        return std::make_shared<const HeldBytes>(read(relativePath));
    }
    // Where the files are read from, for messages.
    virtual std::string describe(const std::string& relativePath) const = 0;
};
