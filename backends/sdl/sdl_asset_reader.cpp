/*
 * Loads files under root_ into byte vectors through SDL_RWops, whole with read() or just the
 * beginning with readStart(). Both open and close their handle within the call and throw
 * std::runtime_error when the file cannot be opened. open() hands back shared bytes instead, by a
 * route chosen at compile time.
 */
#include "backends/sdl/sdl_asset_reader.h"

#include <SDL.h>

#include <stdexcept>

#include "backends/posix/mapped_file.h"

std::vector<std::uint8_t> SdlAssetReader::read(const std::string& relativePath) const
{
    const std::string path = describe(relativePath);
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw)
        throw std::runtime_error("cannot open asset file " + path + ": " + SDL_GetError());
    const Sint64 size = SDL_RWsize(rw);
    if (size < 0) {
        SDL_RWclose(rw);
        throw std::runtime_error("cannot read asset file " + path);
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // An empty file skips the read and yields an empty vector.
    const std::size_t got = size > 0 ? SDL_RWread(rw, bytes.data(), 1, bytes.size()) : 0;
    SDL_RWclose(rw);
    if (got != bytes.size())
        throw std::runtime_error("cannot read asset file " + path + " (short read)");
    return bytes;
}

std::vector<std::uint8_t> SdlAssetReader::readStart(const std::string& relativePath, std::size_t n) const
{
    const std::string path = describe(relativePath);
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw)
        throw std::runtime_error("cannot open asset file " + path + ": " + SDL_GetError());
    std::vector<std::uint8_t> bytes(n);
    const std::size_t got = n > 0 ? SDL_RWread(rw, bytes.data(), 1, n) : 0;
    SDL_RWclose(rw);
    // A file shorter than n is no error here: 64 bytes asked of a 10-byte file give a vector of
    // 10.
    bytes.resize(got);
    return bytes;
}

std::shared_ptr<const FileBytes> SdlAssetReader::open(const std::string& relativePath) const
{
#ifdef __ANDROID__
    return AssetReader::open(relativePath);  // inside the package: no file to map
#else
    return MappedFile::open(describe(relativePath));
#endif
}
