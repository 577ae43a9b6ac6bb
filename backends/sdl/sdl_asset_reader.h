#pragma once

#include <string>

#include "platform/asset_reader.h"

// Reads assets through SDL's file abstraction, so that the same code reads
// them beside the executable on a desktop and from the package on Android.
class SdlAssetReader : public AssetReader {
public:
    explicit SdlAssetReader(std::string root) : root_(std::move(root)) {}
    std::vector<std::uint8_t> read(const std::string& relativePath) const override;
    std::vector<std::uint8_t> readStart(const std::string& relativePath, std::size_t n) const override;
    // The file mapped from the disk on a desktop; read whole where the files are packaged (Android).
    std::shared_ptr<const FileBytes> open(const std::string& relativePath) const override;
    std::string describe(const std::string& relativePath) const override { return root_ + relativePath; }

private:
    std::string root_;  // ends with a slash, or empty
};
