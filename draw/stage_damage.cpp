#include "draw/stage_damage.h"

#include <algorithm>
#include <limits>

namespace {

// What an item on the stage paints lies within this box (its own clip for texts).
std::optional<Rect> boxOf(const DrawItem& item)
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
    return std::nullopt;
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
    // The ground paints only the bars beside the stage, and the items only
    // the stage; the markers of reusable parts paint nothing. So the grounds
    // are compared on their own, and the rest without the markers.
    std::vector<const DrawItem*> a, b;
    std::vector<const GroundItem*> groundA, groundB;
    auto split = [](const DrawList& list, std::vector<const DrawItem*>& items,
                     std::vector<const GroundItem*>& grounds) {
        for (const DrawItem& item : list.items()) {
            if (const auto* g = std::get_if<GroundItem>(&item))
                grounds.push_back(g);
            else if (!std::holds_alternative<LayerBegin>(item) && !std::holds_alternative<LayerEnd>(item))
                items.push_back(&item);
        }
    };
    split(before, a, groundA);
    split(now, b, groundB);
    if (groundA.size() != groundB.size())
        return std::nullopt;
    for (std::size_t i = 0; i < groundA.size(); ++i)
        if (!(*groundA[i] == *groundB[i]))
            return std::nullopt;
    std::size_t start = 0;
    while (start < a.size() && start < b.size() && *a[start] == *b[start])
        ++start;
    std::size_t endA = a.size(), endB = b.size();
    while (endA > start && endB > start && *a[endA - 1] == *b[endB - 1]) {
        --endA;
        --endB;
    }
    std::vector<Rect> pieces;
    auto add = [&](const DrawItem& item) {
        const std::optional<Rect> box = boxOf(item);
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
            if (!(*a[i] == *b[i])) {
                add(*a[i]);
                add(*b[i]);
            }
    } else {
        for (std::size_t i = start; i < endA; ++i)
            add(*a[i]);
        for (std::size_t i = start; i < endB; ++i)
            add(*b[i]);
    }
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
