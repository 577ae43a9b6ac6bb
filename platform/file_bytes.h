#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The bytes of one asset file, held for as long as anything views them:
// mapped from the file where the platform can map it (the pages are read
// only when first touched), or copied into memory where it cannot. Sounds
// play straight from these bytes, so a sound keeps its file's bytes alive.
class FileBytes {
public:
    virtual ~FileBytes() = default;
    // The whole file.
    virtual std::span<const std::uint8_t> bytes() const = 0;
    // Asks the system to start reading part of the file now, without waiting, so a later touch need not wait
    // for the disk; part must lie within bytes(). Does nothing where the bytes are already in memory.
    virtual void readAhead(std::span<const std::uint8_t> part) const { (void)part; }
};
