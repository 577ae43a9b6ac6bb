#pragma once

#include <SDL.h>

// The app's colours, drawn from the pictures' palette (assets/pictures/palette.txt),
// shared by everything that draws with SDL: screens, the video player's bar and the lessons.
inline constexpr SDL_Color kInk{0x1B, 0x1A, 0x33, 255};       // outlines, dark text, the darkest ground
inline constexpr SDL_Color kSkin{0xFB, 0xF1, 0xDC, 255};      // lit skin, light text
inline constexpr SDL_Color kSkin300{0xF1, 0xDD, 0xB3, 255};   // skin
inline constexpr SDL_Color kSaffron{0xF4, 0xB1, 0x35, 255};   // gold accent
inline constexpr SDL_Color kCoral{0xE8, 0x68, 0x4A, 255};     // warm accent
inline constexpr SDL_Color kTeal300{0x7F, 0xCD, 0xC3, 255};   // light accent
inline constexpr SDL_Color kPlum{0x7B, 0x4F, 0xA8, 255};      // the videos' accent
inline constexpr SDL_Color kPlum700{0x57, 0x34, 0x83, 255};   // the videos' panels
inline constexpr SDL_Color kWood{0x7A, 0x47, 0x22, 255};      // shells and rims
inline constexpr SDL_Color kWoodDark{0x4A, 0x2A, 0x14, 255};  // shadow, grain
inline constexpr SDL_Color kSlate500{0x6E, 0x75, 0x85, 255};  // muted text
inline constexpr SDL_Color kShadow{0, 0, 0, 70};              // drop shadows
