#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/file_bytes.h"

// File bytes copied into memory: where a file cannot be mapped, and for
// files made in memory.
class HeldBytes : public FileBytes {
public:
    explicit HeldBytes(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    // The held copy.
    std::span<const std::uint8_t> bytes() const override { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};
