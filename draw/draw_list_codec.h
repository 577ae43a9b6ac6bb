#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "draw/draw_list.h"

// A draw list as bytes, for a painter on the other side of a boundary (the
// browser's, reading them from the core's memory). Little-endian, compact:
//
//   header   "TDL" then the format's version byte (1), u32 item count
//   item     u8 kind, then the kind's fields:
//     1 fill      rect, f32 radius, rgba
//     2 band      rect, f32 radius, f32 thickness, rgba
//     3 polygon   u16 corner count, that many (f32 x, f32 y), rgba
//     4 picture   string asset, rect, u8 alpha
//     5 text      string text, rect, u16 point size, u8 flags, rgba
//                 (flags: 1 bold, 2 wrap, 4 fit width, bits 3-4 the
//                 alignment: 0 left, 1 centre, 2 right)
//     6 video     rect
//     7 layer begin  string key
//     8 layer end
//     9 ground    string asset, rgba
//   rect     f32 x, y, w, h (stage units)
//   rgba     u8 r, g, b, a (straight alpha)
//   string   u16 byte length, then that many bytes of UTF-8
//
// Numbers are stage units as 32-bit floats: finer than any output's pixel.
namespace draw_list_codec {

// The format's version byte.
inline constexpr std::uint8_t kVersion = 1;

// The item kinds' tags.
enum class Kind : std::uint8_t {
    Fill = 1,
    Band = 2,
    Polygon = 3,
    Picture = 4,
    Text = 5,
    Video = 6,
    LayerBegin = 7,
    LayerEnd = 8,
    Ground = 9
};

}  // namespace draw_list_codec

// The list's bytes; throws std::invalid_argument for what the form cannot
// hold (a string over 65535 bytes, a polygon over 65535 corners, a point
// size outside 0..65535, a number that is not finite).
std::vector<std::uint8_t> encodeDrawList(const DrawList& list);

// The list the bytes describe (numbers as the 32-bit floats they were
// sent as); throws std::invalid_argument naming the byte where the bytes
// are not such a list (a bad header, an unknown kind, an unknown flag,
// bad UTF-8, a number that is not finite, bytes missing or left over).
DrawList decodeDrawList(std::span<const std::uint8_t> bytes);
