/*
 * Each call appends one plain item to a single vector, so the order of calls is the order of
 * painting. Items with zero alpha are dropped on the way in, by the typed methods and by append
 * alike, so a list copied item by item keeps the same content. Video and layer marks have no
 * colour and are kept as given.
 */
#include "draw/draw_list.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

void DrawList::fill(const Rect& box, double radius, Rgba colour)
{
    if (colour.a > 0)
        items_.push_back(FillItem{box, radius, colour});
}

void DrawList::band(const Rect& box, double radius, double thickness, Rgba colour)
{
    if (colour.a > 0)
        items_.push_back(BandItem{box, radius, thickness, colour});
}

void DrawList::triangle(Point a, Point b, Point c, Rgba colour)
{
    if (colour.a > 0)
        items_.push_back(PolygonItem{{a, b, c}, colour});
}

void DrawList::line(Point from, Point to, double width, Rgba colour)
{
    if (colour.a == 0)
        return;
    // The floor on the length avoids a division by zero when both ends are the same point; the
    // four corners then coincide.
    const double dx = to.x - from.x, dy = to.y - from.y, len = std::max(1e-6, std::hypot(dx, dy));
    // Half the width along the line's normal: from (0, 0) to (10, 0) at width 4 gives nx 0 and ny
    // 2, so the corners are (0, 2), (10, 2), (10, -2), (0, -2).
    const double nx = -dy / len * width / 2, ny = dx / len * width / 2;
    items_.push_back(PolygonItem{
        {{from.x + nx, from.y + ny}, {to.x + nx, to.y + ny}, {to.x - nx, to.y - ny}, {from.x - nx, from.y - ny}},
        colour});
}

void DrawList::picture(const std::string& asset, const Rect& box, std::uint8_t alpha)
{
    if (alpha > 0)
        items_.push_back(PictureItem{asset, box, alpha});
}

void DrawList::text(TextItem item)
{
    if (item.colour.a > 0 && !item.text.empty())
        items_.push_back(std::move(item));
}

void DrawList::video(const Rect& box) { items_.push_back(VideoItem{box}); }

void DrawList::ground(const std::string& asset, Rgba colour)
{
    if (colour.a > 0)
        items_.push_back(GroundItem{asset, colour});
}

void DrawList::beginLayer(std::string key)
{
    items_.emplace_back(std::in_place_type<LayerBegin>, LayerBegin{std::move(key)});
}

void DrawList::endLayer() { items_.emplace_back(std::in_place_type<LayerEnd>); }

void DrawList::append(DrawItem item)
{
    const bool invisible = std::visit(
        [](const auto& i) {
            using T = std::decay_t<decltype(i)>;
            // A text has a colour too, so its branch must come before the general colour test, or
            // empty texts would be kept.
            if constexpr (std::is_same_v<T, PictureItem>)
                return i.alpha == 0;
            else if constexpr (std::is_same_v<T, TextItem>)
                return i.colour.a == 0 || i.text.empty();
            else if constexpr (requires { i.colour; })
                return i.colour.a == 0;
            else
                return false;
        },
        item);
    if (!invisible)
        items_.push_back(std::move(item));
}
