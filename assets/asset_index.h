#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// The sizes of the catalogue's assets without their contents: each
// picture's size in pixels and each sound's channels and length in frames.
// A platform that keeps the sounds' samples out of the app's memory (a
// browser decodes and plays them itself) loads the catalogue from this
// and still knows how long every playback lasts, as the desktop does.
//
// Its text form has one asset a line, "picture NAME W H" or
// "sound NAME CHANNELS FRAMES", names without spaces, in any order.
struct AssetIndex {
    struct PictureSize {
        std::uint32_t w = 0, h = 0;
        bool operator==(const PictureSize&) const = default;
    };
    struct SoundLength {
        int channels = 1;
        std::size_t frames = 0;
        bool operator==(const SoundLength&) const = default;
    };
    std::map<std::string, PictureSize, std::less<>> pictures;
    std::map<std::string, SoundLength, std::less<>> sounds;

    // Reads the text form; throws std::runtime_error naming `where` and the bad line.
    static AssetIndex parse(std::string_view text, const std::string& where);
    // The text form.
    std::string text() const;
    bool operator==(const AssetIndex&) const = default;
};
