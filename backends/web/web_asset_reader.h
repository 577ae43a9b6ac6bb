#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/asset_reader.h"

// The asset files the page fetched and handed to the app, by their path
// relative to the asset folder. Only what the core reads itself comes
// here (the artwork data, the asset index); pictures and sounds stay with
// the page, which decodes them. A file the page did not hand over throws,
// naming it as the page's URL for it.
class WebAssetReader : public AssetReader {
public:
    // base: the URL the asset paths are relative to, for messages.
    explicit WebAssetReader(std::string base) : base_(std::move(base)) {}
    // Takes a file's bytes.
    void add(const std::string& relativePath, std::vector<std::uint8_t> bytes);
    std::vector<std::uint8_t> read(const std::string& relativePath) const override;
    std::string describe(const std::string& relativePath) const override { return base_ + relativePath; }

private:
    std::string base_;
    std::map<std::string, std::vector<std::uint8_t>> files_;
};
