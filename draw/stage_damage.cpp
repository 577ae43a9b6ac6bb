#include "draw/stage_damage.h"

#include <algorithm>
#include <limits>

namespace {

// What an item paints lies within this box (its own clip for texts); a
// marker paints nothing (nullopt with `whole` false); the ground paints
// outside the stage (`whole`).
std::optional<Rect> boxOf(const DrawItem& item, bool& whole)
{
    if (const auto* f = std::get_if<FillItem>(&item))
        return f->box;
    if (const auto* b = std::get_if<BandItem>(&item))
        return b->box;
    if (const auto* p = std::get_if<PictureItem>(&item))
        return p->box;
    if (const auto* t = std::get_if<TextItem>(&item))
        return t->box;
    if (const auto* v = std::get_if<VideoItem>(&item))
        return v->box;
    if (const auto* p = std::get_if<PolygonItem>(&item)) {
        if (p->corners.empty())
            return std::nullopt;
        double x0 = std::numeric_limits<double>::max(), y0 = x0, x1 = -x0, y1 = -x0;
        for (const Point& c : p->corners) {
            x0 = std::min(x0, c.x);
            y0 = std::min(y0, c.y);
            x1 = std::max(x1, c.x);
            y1 = std::max(y1, c.y);
        }
        return Rect{x0, y0, x1 - x0, y1 - y0};
    }
    if (std::holds_alternative<GroundItem>(item))
        whole = true;
    return std::nullopt;  // a reusable part's markers
}

Rect unite(const Rect& a, const Rect& b)
{
    const double x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const double x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

double area(const Rect& r) { return r.w * r.h; }

// Touching or overlapping, so one rectangle covers both at little cost.
bool near(const Rect& a, const Rect& b)
{
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

}  // namespace

std::optional<std::vector<Rect>> StageDamage::between(const DrawList& before, const DrawList& now)
{
    const auto& a = before.items();
    const auto& b = now.items();
    std::size_t start = 0;
    while (start < a.size() && start < b.size() && a[start] == b[start])
        ++start;
    std::size_t endA = a.size(), endB = b.size();
    while (endA > start && endB > start && a[endA - 1] == b[endB - 1]) {
        --endA;
        --endB;
    }
    std::vector<Rect> pieces;
    bool whole = false;
    auto add = [&](const DrawItem& item) {
        const std::optional<Rect> box = boxOf(item, whole);
        if (!box)
            return;
        // Only the stage is painted (the bars come from the ground alone).
        const double x0 = std::max(0.0, box->x), y0 = std::max(0.0, box->y);
        const double x1 = std::min(kStageWidth, box->x + box->w), y1 = std::min(kStageHeight, box->y + box->h);
        if (x1 > x0 && y1 > y0)
            pieces.push_back({x0, y0, x1 - x0, y1 - y0});
    };
    if (endA - start == endB - start) {
        // The same count between: items that differ at the same place.
        for (std::size_t i = start; i < endA; ++i)
            if (!(a[i] == b[start + (i - start)])) {
                add(a[i]);
                add(b[start + (i - start)]);
            }
    } else {
        for (std::size_t i = start; i < endA; ++i)
            add(a[i]);
        for (std::size_t i = start; i < endB; ++i)
            add(b[i]);
    }
    if (whole)
        return std::nullopt;
    // Merge what overlaps or touches, then the pairs that cost least, down to a few pieces.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < pieces.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < pieces.size() && !merged; ++j)
                if (near(pieces[i], pieces[j])) {
                    pieces[i] = unite(pieces[i], pieces[j]);
                    pieces.erase(pieces.begin() + std::ptrdiff_t(j));
                    merged = true;
                }
    }
    while (pieces.size() > kMaxPieces) {
        std::size_t bi = 0, bj = 1;
        double best = std::numeric_limits<double>::max();
        for (std::size_t i = 0; i < pieces.size(); ++i)
            for (std::size_t j = i + 1; j < pieces.size(); ++j) {
                const double cost = area(unite(pieces[i], pieces[j])) - area(pieces[i]) - area(pieces[j]);
                if (cost < best) {
                    best = cost;
                    bi = i;
                    bj = j;
                }
            }
        pieces[bi] = unite(pieces[bi], pieces[bj]);
        pieces.erase(pieces.begin() + std::ptrdiff_t(bj));
    }
    return pieces;
}
