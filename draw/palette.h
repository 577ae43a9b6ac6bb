#pragma once

#include <cstdint>

// A colour with straight (not premultiplied) alpha, 0..255 a channel.
struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

// The app's colours, drawn from the pictures' palette
// (assets/pictures/palette.txt): every look of the stage and of the lesson
// videos takes its colours from here, whatever paints them.
namespace palette {

inline constexpr Rgba kInk{0x1B, 0x1A, 0x33, 255};          // outlines, dark text, the darkest ground
inline constexpr Rgba kIndigo900{0x1F, 0x24, 0x52, 255};    // deep ground
inline constexpr Rgba kIndigo700{0x2E, 0x3A, 0x7A, 255};    // panels on indigo
inline constexpr Rgba kTeal900{0x0F, 0x3D, 0x40, 255};      // deep ground
inline constexpr Rgba kTeal700{0x1F, 0x6F, 0x6B, 255};      // panels on teal
inline constexpr Rgba kTeal300{0x7F, 0xCD, 0xC3, 255};      // light accent
inline constexpr Rgba kSkin{0xFB, 0xF1, 0xDC, 255};         // lit skin, light text
inline constexpr Rgba kSkin300{0xF1, 0xDD, 0xB3, 255};      // skin
inline constexpr Rgba kSaffron{0xF4, 0xB1, 0x35, 255};      // gold accent
inline constexpr Rgba kCoral{0xE8, 0x68, 0x4A, 255};        // warm accent
inline constexpr Rgba kPlum{0x7B, 0x4F, 0xA8, 255};         // the videos' accent
inline constexpr Rgba kPlum700{0x57, 0x34, 0x83, 255};      // the videos' panels
inline constexpr Rgba kWood{0x7A, 0x47, 0x22, 255};         // shells and rims
inline constexpr Rgba kWoodDark{0x4A, 0x2A, 0x14, 255};     // shadow, grain
inline constexpr Rgba kSlate900{0x2B, 0x2F, 0x3A, 255};     // muted ground
inline constexpr Rgba kSlate700{0x45, 0x4B, 0x5A, 255};     // muted panels
inline constexpr Rgba kSlate500{0x6E, 0x75, 0x85, 255};     // muted text
inline constexpr Rgba kSteel700{0x5A, 0x64, 0x75, 255};     // a tile's second line
inline constexpr Rgba kNight{0x24, 0x22, 0x3F, 255};        // the ground of a lesson that cannot play
inline constexpr Rgba kCaptionBand{0x14, 0x13, 0x26, 255};  // the lesson videos' caption band
inline constexpr Rgba kLavender{0xB9, 0xB0, 0xC8, 255};     // the lesson videos' muted text
inline constexpr Rgba kGreyed{0xA0, 0x9C, 0x94, 255};       // a muted player's volume
inline constexpr Rgba kBlack{0, 0, 0, 255};                 // the video's own ground
inline constexpr Rgba kShadow{0, 0, 0, 70};                 // drop shadows

}  // namespace palette
