#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_bytes.h"

// A file mapped read-only into memory (POSIX mmap): nothing of it is read
// at open, its pages come from the disk (or the system's cache) as they are
// first touched, one by one (no read-around: reading a header does not pull
// in the megabytes behind it), and they cost this process no resident
// memory until then; readAhead brings in a part ahead of its use, asked of
// the system once per part (a screen that is entered again and again asks
// nothing more: the pages are in, or on their way). The mapping lives
// until the last holder lets it go.
class MappedFile : public FileBytes {
public:
    // Maps the file at path; throws std::runtime_error naming path if it cannot be opened or mapped.
    // An empty file gives empty bytes. Where the system cannot map files, the file is read into memory.
    static std::shared_ptr<const FileBytes> open(const std::string& path);
    ~MappedFile() override;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    // The mapped file.
    std::span<const std::uint8_t> bytes() const override { return {data_, size_}; }
    // Starts reading the pages under part into the system's cache (madvise
    // WILLNEED), unless a part that holds it was asked for before; never waits for them.
    void readAhead(std::span<const std::uint8_t> part) const override;

private:
    MappedFile(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    const std::uint8_t* data_;
    std::size_t size_;
    mutable std::mutex askedMutex_;                                   // readAhead may come from any thread
    mutable std::vector<std::pair<std::size_t, std::size_t>> asked_;  // the byte ranges read ahead already
};
