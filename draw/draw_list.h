#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "draw/palette.h"
#include "services/stage.h"

// A point in stage units.
struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

// Where a text sits across its box.
enum class TextAlign { Left, Centre, Right };

// A filled rectangle with rounded corners (radius 0: square corners; a
// radius beyond half the shorter side makes the short sides round).
struct FillItem {
    Rect box;
    double radius = 0;
    Rgba colour;
    bool operator==(const FillItem&) const = default;
};

// The band between a rounded rectangle and the same rectangle inset by a
// thickness: an outline with nothing filled inside.
struct BandItem {
    Rect box;
    double radius = 0, thickness = 1;
    Rgba colour;
    bool operator==(const BandItem&) const = default;
};

// A filled convex polygon, its corners in order around it.
struct PolygonItem {
    std::vector<Point> corners;
    Rgba colour;
    bool operator==(const PolygonItem&) const = default;
};

// A picture asset stretched into a box, at an opacity (255: opaque).
struct PictureItem {
    std::string asset;
    Rect box;
    std::uint8_t alpha = 255;
    bool operator==(const PictureItem&) const = default;
};

// A text in a box, clipped to it. A wrapped text breaks its lines at the
// box's width and starts at the box's top; a single line is centred in the
// box's height. A text that fits the width is set smaller, whole, when it
// is wider than its box at its point size.
struct TextItem {
    std::string text;
    Rect box;
    int pointSize = 18;
    bool bold = false;
    Rgba colour;
    TextAlign align = TextAlign::Left;
    bool wrap = false;
    bool fitWidth = false;
    bool operator==(const TextItem&) const = default;
};

// The shown video's latest picture, fitted into a box (letterboxed).
struct VideoItem {
    Rect box;
    bool operator==(const VideoItem&) const = default;
};

// What fills the bars beside the stage when the output's shape is not the
// stage's: the colour, and over it the picture mirrored at the stage's
// edges, so that the screen's own ground goes on past them. It paints
// nothing on the stage itself (the stage's own items do).
struct GroundItem {
    std::string asset;
    Rgba colour;
    bool operator==(const GroundItem&) const = default;
};

// Begins the part of a screen that stays as it is from frame to frame
// while its key stays the same, so that a painter may draw it once and
// reuse it. An empty key: the part changes now (a pad shows its press)
// and is drawn afresh.
struct LayerBegin {
    std::string key;
    bool operator==(const LayerBegin&) const = default;
};

// Ends the part begun by the last LayerBegin.
struct LayerEnd {
    bool operator==(const LayerEnd&) const = default;
};

using DrawItem =
    std::variant<FillItem, BandItem, PolygonItem, PictureItem, TextItem, VideoItem, LayerBegin, LayerEnd, GroundItem>;

// What is on the stage, in the order it is drawn (the first at the
// bottom), in stage units: pictures, texts and shapes with their looks,
// and where the video's picture goes. The core builds it from the app's
// state; each platform's painter draws it. Nothing fully transparent is
// kept: it would draw nothing.
class DrawList {
public:
    // A filled rounded rectangle.
    void fill(const Rect& box, double radius, Rgba colour);
    // A rounded outline band.
    void band(const Rect& box, double radius, double thickness, Rgba colour);
    // A filled triangle.
    void triangle(Point a, Point b, Point c, Rgba colour);
    // A straight line of a width, with square ends.
    void line(Point from, Point to, double width, Rgba colour);
    // A picture asset stretched into a box.
    void picture(const std::string& asset, const Rect& box, std::uint8_t alpha = 255);
    // A text (see TextItem).
    void text(TextItem item);
    // The video's picture.
    void video(const Rect& box);
    // The ground beside the stage (see GroundItem).
    void ground(const std::string& asset, Rgba colour);
    // Begins a reusable part (see LayerBegin).
    void beginLayer(std::string key);
    // Ends it.
    void endLayer();
    // Any item as it is (a decoded list's), by the same rule: nothing fully transparent.
    void append(DrawItem item);

    // The items, bottom first.
    const std::vector<DrawItem>& items() const { return items_; }
    // Same items in the same order.
    bool operator==(const DrawList&) const = default;

private:
    std::vector<DrawItem> items_;
};
