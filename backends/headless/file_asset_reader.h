#pragma once

#include <string>

#include "platform/asset_reader.h"

// Reads assets from a folder with the standard library, and maps the
// files it opens whole: the test driver's and the tests' reader.
class FileAssetReader : public AssetReader {
public:
    explicit FileAssetReader(std::string root) : root_(std::move(root)) {}
    std::vector<std::uint8_t> read(const std::string& relativePath) const override;
    std::vector<std::uint8_t> readStart(const std::string& relativePath, std::size_t n) const override;
    // The file mapped, not read.
    std::shared_ptr<const FileBytes> open(const std::string& relativePath) const override;
    std::string describe(const std::string& relativePath) const override { return root_ + "/" + relativePath; }

private:
    std::string root_;
};
