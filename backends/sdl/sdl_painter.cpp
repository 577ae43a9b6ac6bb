#include "backends/sdl/sdl_painter.h"

#include "draw/stage_damage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

namespace {

SDL_Color sdl(Rgba c) { return {c.r, c.g, c.b, c.a}; }

TextTextures::Align alignOf(TextAlign a)
{
    return a == TextAlign::Left     ? TextTextures::Align::Left
           : a == TextAlign::Centre ? TextTextures::Align::Centre
                                    : TextTextures::Align::Right;
}

// The whole pixels that a box in output pixels touches.
SDL_Rect covering(const SDL_FRect& px)
{
    return {int(std::floor(px.x)), int(std::floor(px.y)), int(std::ceil(px.w)), int(std::ceil(px.h))};
}

bool isNumber(const std::string& s) { return !s.empty() && s.find_first_not_of("-0123456789") == std::string::npos; }

}  // namespace

SdlPainter::SdlPainter(SDL_Renderer* renderer, const AssetReader& reader, const AssetCatalogue& assets)
    : r_(renderer), pictures_(renderer, reader, assets), texts_(renderer, reader)
{
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r_, &info) == 0) {
        maxTextureW_ = info.max_texture_width;
        maxTextureH_ = info.max_texture_height;
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
}

SdlPainter::~SdlPainter()
{
    dropLayer();
    dropSizedCopies();
    dropGroundPieces();
    dropLeadingItems();
    if (scaled_)
        SDL_DestroyTexture(scaled_);
    for (auto& [k, t] : corners_)
        SDL_DestroyTexture(t);
    if (videoTexture_)
        SDL_DestroyTexture(videoTexture_);
}

void SdlPainter::preload(double pixelsPerUnit, std::vector<std::string> order)
{
    pictures_.preload(pixelsPerUnit, std::move(order));
    dropLayer();
}

void SdlPainter::preloadAll() { pictures_.preloadAll(); }

void SdlPainter::adopt(std::unique_ptr<PictureDecoder> decoder, double pixelsPerUnit, std::vector<std::string> order)
{
    pictures_.adopt(std::move(decoder), pixelsPerUnit, std::move(order));
    dropLayer();
}

void SdlPainter::keepPicturesOf(const DrawList& list, std::vector<std::string> ahead)
{
    dropSizedCopies();
    dropLeadingItems();
    std::vector<std::string> names;
    for (const DrawItem& item : list.items())
        if (const auto* p = std::get_if<PictureItem>(&item))
            names.push_back(p->asset);
    pictures_.keepOnly(names, std::move(ahead));
}

void SdlPainter::dropLayer()
{
    if (layer_)
        SDL_DestroyTexture(layer_);
    layer_ = nullptr;
    layerKey_.clear();
    layerTail_.clear();
}

// ---- [SECTION] The list ----------------------------------------------------

SDL_Point SdlPainter::drawnSize(int w, int h) const
{
    if (w <= 0 || h <= 0)
        return {std::max(w, 0), std::max(h, 0)};
    double shrink = std::min(1.0, std::sqrt(double(kMaxDrawnPixels) / (double(w) * double(h))));
    if (maxTextureW_ > 0)
        shrink = std::min(shrink, double(maxTextureW_) / w);
    if (maxTextureH_ > 0)
        shrink = std::min(shrink, double(maxTextureH_) / h);
    if (shrink >= 1.0)
        return {w, h};
    return {std::max(1, int(std::floor(w * shrink))), std::max(1, int(std::floor(h * shrink)))};
}

void SdlPainter::paint(const DrawList& list, int w, int h, bool mayPaintPart)
{
    const SDL_Point drawn = drawnSize(w, h);
    if (drawn.x == w && drawn.y == h) {
        if (scaled_) {
            // Small again: the big picture's memory goes back.
            SDL_DestroyTexture(scaled_);
            scaled_ = nullptr;
            haveLast_ = false;
        }
        paintFrame(list, w, h, mayPaintPart);
        last_ = list;
        haveLast_ = true;
        return;
    }
    haveLast_ = false;
    damage_.reset();
    int sw = 0, sh = 0;
    if (scaled_)
        SDL_QueryTexture(scaled_, nullptr, nullptr, &sw, &sh);
    if (!scaled_ || sw != drawn.x || sh != drawn.y) {
        if (scaled_)
            SDL_DestroyTexture(scaled_);
        scaled_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, drawn.x, drawn.y);
        if (!scaled_)
            return;  // nothing drawn; the next frame tries again
        SDL_SetTextureBlendMode(scaled_, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
    }
    SDL_Texture* previous = SDL_GetRenderTarget(r_);
    if (SDL_SetRenderTarget(r_, scaled_) != 0)
        return;
    paintFrame(list, drawn.x, drawn.y, false);
    damage_.reset();
    SDL_SetRenderTarget(r_, previous);
    SDL_RenderSetClipRect(r_, nullptr);
    SDL_RenderCopy(r_, scaled_, nullptr, nullptr);
}

void SdlPainter::paintFrame(const DrawList& list, int w, int h, bool mayPaintPart)
{
    const bool sameOutput = haveLast_ && w == outW_ && h == outH_;
    seenBefore_ = std::move(seenNow_);
    seenNow_.clear();
    vp_ = Viewport::fit(w, h);
    outW_ = w;
    outH_ = h;
    bool fresh = false;  // textures made again: everything is painted
    if (pictures_.fitScale(vp_.scale)) {
        dropLayer();  // the output grew (decoded sharper) or shrank a lot (the memory freed)
        fresh = true;
    }
    if (vp_.scale != textScale_) {
        dropLayer();
        dropSizedCopies();
        fresh = true;
    }
    // What the decoding thread has finished, a few per frame; not before the
    // first frame, which is shown as soon as its own pictures are made.
    if (painted_)
        pictures_.uploadReady(4);
    painted_ = true;
    if (vp_.scale != textScale_) {
        texts_.clear();
        textScale_ = vp_.scale;
    }
    // Nothing is drawn into the bars beside the stage (a catcher at the
    // stage's right edge reaches past it).
    stageClip_ = covering(vp_.toPixels({0, 0, kStageWidth, kStageHeight}));
    std::optional<std::vector<Rect>> pieces;
    if (mayPaintPart && software_ && sameOutput && !fresh)
        pieces = StageDamage::between(last_, list);
    damage_.reset();
    if (!pieces)
        dropLeadingItems();  // (the textures or the output may be new)
    if (!pieces) {
        SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
        SDL_RenderClear(r_);
        clipTo(nullptr);
        paintItems(list.items(), 0, list.items().size());
        SDL_RenderSetClipRect(r_, nullptr);
        return;
    }
    // Only where the lists differ: each piece (a pixel to spare around it,
    // for edges that blend into their neighbours) cleared and the whole list
    // painted clipped to it.
    std::vector<SDL_Rect> parts;
    for (const Rect& piece : *pieces) {
        SDL_Rect px = covering(vp_.toPixels(piece));
        px = {px.x - 2, px.y - 2, px.w + 4, px.h + 4};
        SDL_Rect in;
        if (SDL_IntersectRect(&px, &stageClip_, &in))
            parts.push_back(in);
    }
    growOverScaledPictures(list, parts);
    // One part alone (a pad's press): what the items before the first one
    // that changed paint there is copied from what they left before, if it
    // covers the part; else it is kept now, over the part and what was kept
    // before for the same items (that whole area painted now).
    const std::vector<DrawItem>& items = list.items();
    const bool single = parts.size() == 1 && keepsLeadingItems(list);
    const bool reuse = single && leadingItemsCover(list, parts[0]);
    std::size_t keep = 0;  // the leading items to keep what they paint, or 0
    if (single && !reuse) {
        const std::vector<DrawItem>& before = last_.items();
        while (keep + 1 < items.size() && keep < before.size() && items[keep] == before[keep])
            ++keep;
        if (keep < 2 || long(parts[0].w) * parts[0].h > kMaxLeadingPixels)
            keep = 0;  // nothing worth keeping under the change, or a change too large to keep the pixels of
        else if (leadingTex_ && leading_.size() == keep &&
                 std::equal(leading_.begin(), leading_.end(), items.begin())) {
            // Only where the two overlap mostly (the steps of one press), not
            // for a part that moves away (a catcher), which would paint all
            // it ever crossed.
            SDL_Rect both;
            SDL_UnionRect(&parts[0], &leadingAt_, &both);
            const long area = long(both.w) * both.h;
            if (area <= long(parts[0].w) * parts[0].h + long(leadingAt_.w) * leadingAt_.h) {
                parts[0] = both;
                growOverScaledPictures(list, parts);
            }
        }
    }
    for (const SDL_Rect& part : parts) {
        part_ = &part;
        SDL_RenderSetClipRect(r_, &part);
        std::size_t from = 0;
        if (reuse) {
            const SDL_Rect src{part.x - leadingAt_.x, part.y - leadingAt_.y, part.w, part.h};
            SDL_RenderCopy(r_, leadingTex_, &src, &part);
            from = leading_.size();
            for (std::size_t i = 0; i < from; ++i)
                if (const auto* p = std::get_if<PictureItem>(&items[i]))
                    noteSize(*p);  // its size still holds from this paint to the next
        } else {
            SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
            SDL_RenderFillRect(r_, &part);
            SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
        }
        clipTo(nullptr);
        if (keep > 0) {
            paintItems(items, 0, keep);
            keepLeadingItems(list, keep, part);
            from = keep;
        }
        paintItems(items, from, items.size());
    }
    part_ = nullptr;
    SDL_RenderSetClipRect(r_, nullptr);
    damage_ = std::move(parts);
}

bool SdlPainter::scaledCopy(const PictureItem& p, SDL_Rect& covers)
{
    SDL_Texture* tex = pictures_.get(p.asset);
    if (!tex)
        return false;
    const SDL_FRect dst = vp_.toPixels(p.box);
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    covers = covering(dst);
    covers = {covers.x - 1, covers.y - 1, covers.w + 2, covers.h + 2};
    if (p.alpha != 255)
        return true;
    if (!software_)
        return std::abs(dst.w - float(tw)) >= 1.0f || std::abs(dst.h - float(th)) >= 1.0f;
    // On the software renderer a scaled picture is copied pixel for pixel
    // from the sized copy kept before this paint; any other (scaled now, or
    // its copy made now) is painted whole.
    if (std::abs(dst.w - float(tw)) < 1.0f && std::abs(dst.h - float(th)) < 1.0f)
        return false;  // copied unscaled on whole pixels
    const int w = std::max(1, int(std::lround(dst.w))), h = std::max(1, int(std::lround(dst.h)));
    return !sized_.count(p.asset + "@" + std::to_string(w) + "x" + std::to_string(h));
}

void SdlPainter::growOverScaledPictures(const DrawList& list, std::vector<SDL_Rect>& parts)
{
    // A scaled copy's source pixels are picked from where its clip starts:
    // clipped to a part it would not match the same copy painted whole. So a
    // part that a scaled picture reaches into takes in the whole picture.
    for (bool grown = true; grown;) {
        grown = false;
        bool inLayer = false;  // a reusable part is painted whole into its texture and copied pixel for pixel
        for (const DrawItem& item : list.items()) {
            if (const auto* begin = std::get_if<LayerBegin>(&item))
                inLayer = !begin->key.empty() && SDL_RenderTargetSupported(r_);
            else if (std::holds_alternative<LayerEnd>(item))
                inLayer = false;
            const auto* p = inLayer ? nullptr : std::get_if<PictureItem>(&item);
            SDL_Rect covers;
            if (!p || !scaledCopy(*p, covers) || !SDL_IntersectRect(&covers, &stageClip_, &covers))
                continue;
            for (SDL_Rect& part : parts) {
                SDL_Rect both;
                if (!SDL_HasIntersection(&covers, &part) ||
                    (SDL_IntersectRect(&covers, &part, &both) && both.w == covers.w && both.h == covers.h))
                    continue;
                SDL_UnionRect(&part, &covers, &part);
                grown = true;
            }
        }
        // Parts that now overlap become one.
        for (std::size_t i = 0; i < parts.size(); ++i)
            for (std::size_t j = i + 1; j < parts.size();)
                if (SDL_HasIntersection(&parts[i], &parts[j])) {
                    SDL_UnionRect(&parts[i], &parts[j], &parts[i]);
                    parts.erase(parts.begin() + std::ptrdiff_t(j));
                    grown = true;
                } else {
                    ++j;
                }
    }
}

bool SdlPainter::keepsLeadingItems(const DrawList& list)
{
    for (const DrawItem& item : list.items()) {
        if (const auto* begin = std::get_if<LayerBegin>(&item); begin && !begin->key.empty())
            return false;
        if (std::holds_alternative<VideoItem>(item))
            return false;
    }
    return true;
}

bool SdlPainter::leadingItemsCover(const DrawList& list, const SDL_Rect& part) const
{
    SDL_Rect both;
    return leadingTex_ && leading_.size() < list.items().size() &&
           std::equal(leading_.begin(), leading_.end(), list.items().begin()) &&
           SDL_IntersectRect(&part, &leadingAt_, &both) && both.x == part.x && both.y == part.y && both.w == part.w &&
           both.h == part.h;
}

void SdlPainter::keepLeadingItems(const DrawList& list, std::size_t n, const SDL_Rect& at)
{
    dropLeadingItems();
    // In the window's own format where there is one, so that copying it back
    // is a plain copy of rows rather than a conversion of each pixel.
    SDL_Window* window = SDL_RenderGetWindow(r_);
    Uint32 format = window ? SDL_GetWindowPixelFormat(window) : Uint32(SDL_PIXELFORMAT_UNKNOWN);
    if (SDL_BYTESPERPIXEL(format) != 4 || SDL_ISPIXELFORMAT_INDEXED(format))
        format = SDL_PIXELFORMAT_ARGB8888;
    std::vector<Uint32> pixels(std::size_t(at.w) * std::size_t(at.h));
    if (SDL_RenderReadPixels(r_, &at, format, pixels.data(), at.w * 4) != 0)
        return;
    leadingTex_ = SDL_CreateTexture(r_, format, SDL_TEXTUREACCESS_STATIC, at.w, at.h);
    if (!leadingTex_)
        return;
    SDL_UpdateTexture(leadingTex_, nullptr, pixels.data(), at.w * 4);
    SDL_SetTextureBlendMode(leadingTex_, SDL_BLENDMODE_NONE);
    leading_.assign(list.items().begin(), list.items().begin() + std::ptrdiff_t(n));
    leadingAt_ = at;
}

void SdlPainter::dropLeadingItems()
{
    if (leadingTex_)
        SDL_DestroyTexture(leadingTex_);
    leadingTex_ = nullptr;
    leading_.clear();
}

void SdlPainter::present()
{
    SDL_Window* window = SDL_RenderGetWindow(r_);
    if (!damage_ || !software_ || !window) {
        SDL_RenderPresent(r_);
        return;
    }
    if (damage_->empty())
        return;  // nothing on the stage looks different
    // The software renderer draws into the window's surface: its changed parts alone go to the screen.
    SDL_RenderFlush(r_);
    if (SDL_UpdateWindowSurfaceRects(window, damage_->data(), int(damage_->size())) != 0)
        SDL_RenderPresent(r_);
}

void SdlPainter::setClip(const SDL_Rect* r)
{
    if (!part_) {
        SDL_RenderSetClipRect(r_, r);
        return;
    }
    SDL_Rect clip{part_->x, part_->y, 0, 0};
    if (!r)
        clip = *part_;
    else if (!SDL_IntersectRect(r, part_, &clip))
        clip = {part_->x, part_->y, 0, 0};
    SDL_RenderSetClipRect(r_, &clip);
}

void SdlPainter::paintItems(const std::vector<DrawItem>& items, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i) {
        if (const auto* begin = std::get_if<LayerBegin>(&items[i])) {
            std::size_t end = i + 1;
            while (end < to && !std::holds_alternative<LayerEnd>(items[end]))
                ++end;
            // What lies between the part and a video's picture drawn over
            // it (the player's shadow and black ground) stays as it is while
            // the video plays: it is kept in the layer too.
            std::size_t tail = end + 1;
            while (tail < to && !std::holds_alternative<VideoItem>(items[tail]) &&
                   !std::holds_alternative<LayerBegin>(items[tail]))
                ++tail;
            if (tail >= to || !std::holds_alternative<VideoItem>(items[tail]))
                tail = std::min(end + 1, to);
            paintLayer(begin->key, items, i + 1, end, tail);
            i = tail - 1;
            continue;
        }
        if (part_ && outsidePart(items[i]))
            continue;
        std::visit(
            [this](const auto& item) {
                using T = std::decay_t<decltype(item)>;
                if constexpr (!std::is_same_v<T, LayerBegin> && !std::is_same_v<T, LayerEnd>)
                    paint(item);
            },
            items[i]);
    }
}

bool SdlPainter::outsidePart(const DrawItem& item)
{
    // Each item paints only inside its box (a text is clipped to it), so one
    // whose box, a pixel or two to spare, misses the part changes none of its pixels.
    Rect box;
    if (const auto* f = std::get_if<FillItem>(&item))
        box = f->box;
    else if (const auto* b = std::get_if<BandItem>(&item))
        box = b->box;
    else if (const auto* t = std::get_if<TextItem>(&item))
        box = t->box;
    else if (const auto* p = std::get_if<PictureItem>(&item))
        box = p->box;
    else if (const auto* g = std::get_if<PolygonItem>(&item)) {
        if (g->corners.empty())
            return true;
        double x0 = g->corners[0].x, y0 = g->corners[0].y, x1 = x0, y1 = y0;
        for (const Point& c : g->corners) {
            x0 = std::min(x0, c.x), y0 = std::min(y0, c.y);
            x1 = std::max(x1, c.x), y1 = std::max(y1, c.y);
        }
        box = {x0, y0, x1 - x0, y1 - y0};
    } else {
        return false;  // the ground, the video, a layer's bounds: always painted
    }
    SDL_Rect px = covering(vp_.toPixels(box));
    px = {px.x - 2, px.y - 2, px.w + 4, px.h + 4};
    if (SDL_HasIntersection(&px, part_))
        return false;
    if (const auto* p = std::get_if<PictureItem>(&item))
        noteSize(*p);  // its size still holds from this paint to the next
    return true;
}

void SdlPainter::paintLayer(const std::string& key, const std::vector<DrawItem>& items, std::size_t from,
    std::size_t to, std::size_t tailTo)
{
    const std::size_t tailFrom = std::min(to + 1, tailTo);
    auto paintAll = [&] {
        paintItems(items, from, to);
        paintItems(items, tailFrom, tailTo);
    };
    if (key.empty() || !SDL_RenderTargetSupported(r_)) {
        paintAll();
        return;
    }
    const int w = outW_, h = outH_;
    int lw = 0, lh = 0;
    if (layer_)
        SDL_QueryTexture(layer_, nullptr, nullptr, &lw, &lh);
    if (!layer_ || lw != w || lh != h) {
        dropLayer();
        layer_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!layer_) {
            paintAll();
            return;
        }
    }
    const std::vector<DrawItem> tail(items.begin() + std::ptrdiff_t(tailFrom), items.begin() + std::ptrdiff_t(tailTo));
    if (layerKey_ != key || tail != layerTail_) {
        // The layer is made whole, whatever part of the output is painted now.
        const SDL_Rect* part = part_;
        part_ = nullptr;
        SDL_Texture* previous = SDL_GetRenderTarget(r_);
        SDL_SetRenderTarget(r_, layer_);
        SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
        SDL_RenderClear(r_);
        paintAll();
        SDL_SetRenderTarget(r_, previous);
        part_ = part;
        layerKey_ = key;
        layerTail_ = tail;
    }
    // The whole output, bars and all: the part may hold the ground beside the stage.
    SDL_SetTextureBlendMode(layer_, SDL_BLENDMODE_NONE);
    setClip(nullptr);
    SDL_RenderCopy(r_, layer_, nullptr, nullptr);
    clipTo(nullptr);
}

void SdlPainter::clipTo(const SDL_Rect* r)
{
    SDL_Rect clip = stageClip_;
    if (r && !SDL_IntersectRect(r, &stageClip_, &clip))
        clip = {stageClip_.x, stageClip_.y, 0, 0};
    setClip(&clip);
}

// ---- [SECTION] Shapes ------------------------------------------------------

void SdlPainter::paint(const FillItem& f)
{
    // Snapped to whole pixels: four cached corner pictures and three
    // rectangles that do not overlap (so a translucent fill blends once
    // everywhere), which the software renderer fills as spans instead of
    // rasterising triangle fans.
    const SDL_FRect p = vp_.toPixels(f.box);
    const int x0 = int(std::lround(p.x)), y0 = int(std::lround(p.y));
    const int x1 = int(std::lround(p.x + p.w)), y1 = int(std::lround(p.y + p.h));
    const int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0)
        return;
    const int rad = std::clamp(int(std::lround(f.radius * vp_.scale)), 0, std::min(w, h) / 2);
    SDL_SetRenderDrawColor(r_, f.colour.r, f.colour.g, f.colour.b, f.colour.a);
    // An opaque colour covers what lies under it, so it is set without
    // blending: the same pixels, which the software renderer fills as plain
    // spans instead of blending each one.
    if (f.colour.a == 255)
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    if (rad == 0) {
        const SDL_Rect all{x0, y0, w, h};
        SDL_RenderFillRect(r_, &all);
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
        return;
    }
    // (An empty span is left out: the software renderer would fill it one pixel wide, blending that line twice.)
    SDL_Rect spans[3];
    int n = 0;
    for (const SDL_Rect& s : {SDL_Rect{x0 + rad, y0, w - 2 * rad, h}, SDL_Rect{x0, y0 + rad, rad, h - 2 * rad},
             SDL_Rect{x1 - rad, y0 + rad, rad, h - 2 * rad}})
        if (s.w > 0 && s.h > 0)
            spans[n++] = s;
    if (n > 0)
        SDL_RenderFillRects(r_, spans, n);
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    if (rad > kCachedCornerMax) {
        roundCorners(x0, y0, x1, y1, rad, f.colour);
        return;
    }
    const SDL_Rect at[4] = {{x0, y0, rad, rad}, {x1 - rad, y0, rad, rad}, {x0, y1 - rad, rad, rad},
        {x1 - rad, y1 - rad, rad, rad}};
    for (int q = 0; q < 4; ++q) {
        SDL_Texture* c = corner(rad, q);
        if (!c)
            return;
        SDL_SetTextureColorMod(c, f.colour.r, f.colour.g, f.colour.b);
        SDL_SetTextureAlphaMod(c, f.colour.a);
        SDL_RenderCopy(r_, c, nullptr, &at[q]);
    }
}

namespace {

// How much of a corner piece's pixel the disc covers, in sixteenths (4 x 4
// samples): u and v count pixels away from the disc's centre, which lies at
// the piece's inner corner. The same for all four quadrants.
int coverage(int u, int v, double r)
{
    int inside = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
            const double px = u + (sx + 0.5) / 4, py = v + (sy + 0.5) / 4;
            inside += px * px + py * py <= r * r;
        }
    return inside;
}

}  // namespace

void SdlPainter::roundCorners(int x0, int y0, int x1, int y1, int rad, Rgba colour)
{
    // Row by row: the pixels the disc covers wholly as one span per corner,
    // and the few on its edge as points, batched by their coverage. Nothing
    // is kept, so a big disc that grows frame by frame costs no memory.
    const double r = rad;
    std::vector<SDL_Rect> spans;
    std::vector<SDL_Point> edge[16];
    spans.reserve(std::size_t(4 * rad));
    // Only the rows within the part being painted (the rest are clipped away).
    const int clipTop = part_ ? part_->y : INT_MIN, clipBottom = part_ ? part_->y + part_->h : INT_MAX;
    for (int v = 0; v < rad; ++v) {
        const int top = y0 + rad - 1 - v, bottom = y1 - rad + v;
        if ((top < clipTop || top >= clipBottom) && (bottom < clipTop || bottom >= clipBottom))
            continue;
        // Pixels u < full are covered wholly (their farthest sample is in);
        // pixels u >= empty not at all (their nearest sample is out).
        const double far = r * r - (v + 0.875) * (v + 0.875);
        const double near = r * r - (v + 0.125) * (v + 0.125);
        // (Each bound leaves a pixel to spare to the exact count below, against rounding.)
        const int full = far < 0 ? 0 : std::clamp(int(std::floor(std::sqrt(far) - 0.875)), 0, rad);
        const int empty = near < 0 ? 0 : std::clamp(int(std::floor(std::sqrt(near) - 0.125)) + 2, 0, rad);
        if (full > 0)
            for (const SDL_Rect& s : {SDL_Rect{x0 + rad - full, top, full, 1}, SDL_Rect{x1 - rad, top, full, 1},
                     SDL_Rect{x0 + rad - full, bottom, full, 1}, SDL_Rect{x1 - rad, bottom, full, 1}})
                spans.push_back(s);
        for (int u = full; u < empty; ++u) {
            const int c = coverage(u, v, r);
            if (c == 0 || c == 16) {
                if (c == 16)
                    for (const SDL_Rect& s : {SDL_Rect{x0 + rad - 1 - u, top, 1, 1}, SDL_Rect{x1 - rad + u, top, 1, 1},
                             SDL_Rect{x0 + rad - 1 - u, bottom, 1, 1}, SDL_Rect{x1 - rad + u, bottom, 1, 1}})
                        spans.push_back(s);
                continue;
            }
            for (const SDL_Point& p : {SDL_Point{x0 + rad - 1 - u, top}, SDL_Point{x1 - rad + u, top},
                     SDL_Point{x0 + rad - 1 - u, bottom}, SDL_Point{x1 - rad + u, bottom}})
                edge[c].push_back(p);
        }
    }
    SDL_SetRenderDrawColor(r_, colour.r, colour.g, colour.b, colour.a);
    // An opaque colour's wholly covered pixels are set, not blended: the same pixels, filled as plain spans.
    if (colour.a == 255)
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    if (!spans.empty())
        SDL_RenderFillRects(r_, spans.data(), int(spans.size()));
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    for (int c = 1; c < 16; ++c) {
        if (edge[c].empty())
            continue;
        // The alpha a cached corner's pixel of this coverage would blend with.
        const int a = (c * 255 / 16) * colour.a / 255;
        SDL_SetRenderDrawColor(r_, colour.r, colour.g, colour.b, Uint8(a));
        SDL_RenderDrawPoints(r_, edge[c].data(), int(edge[c].size()));
    }
}

SDL_Texture* SdlPainter::corner(int radius, int quadrant)
{
    const int key = radius * 4 + quadrant;
    auto it = corners_.find(key);
    if (it != corners_.end())
        return it->second;
    // A quarter of a disc in white, each pixel's alpha the share of it that
    // the disc covers (4 x 4 samples), its round side facing the quadrant's
    // corner: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, radius, radius, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s)
        return nullptr;
    for (int y = 0; y < radius; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < radius; ++x) {
            const int u = quadrant % 2 == 0 ? radius - 1 - x : x;
            const int v = quadrant / 2 == 0 ? radius - 1 - y : y;
            const Uint32 a = Uint32(coverage(u, v, radius) * 255 / 16);
            row[x] = (a << 24) | 0xFFFFFFu;
        }
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(r_, s);
    SDL_FreeSurface(s);
    if (!t)
        return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    corners_[key] = t;
    return t;
}

void SdlPainter::paint(const BandItem& b)
{
    // The band between the rounded box and the same box inset by the thickness.
    auto path = [&](const Rect& box, double rad) {
        std::vector<SDL_FPoint> pts;
        const double cx[4] = {box.x + box.w - rad, box.x + rad, box.x + rad, box.x + box.w - rad};
        const double cy[4] = {box.y + rad, box.y + rad, box.y + box.h - rad, box.y + box.h - rad};
        for (int q = 0; q < 4; ++q)
            for (int i = 0; i <= 6; ++i) {
                const double a = (q * 90.0 + 15.0 * i) * M_PI / 180.0;
                pts.push_back(vp_.toPixels(cx[q] + rad * std::cos(a), cy[q] - rad * std::sin(a)));
            }
        return pts;
    };
    const SDL_Color c = sdl(b.colour);
    const double radius = std::min({b.radius, b.box.w / 2, b.box.h / 2});
    const Rect inner{b.box.x + b.thickness, b.box.y + b.thickness, b.box.w - 2 * b.thickness,
        b.box.h - 2 * b.thickness};
    const auto out = path(b.box, radius), in = path(inner, std::max(0.0, radius - b.thickness));
    std::vector<SDL_Vertex> v;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::size_t j = (i + 1) % out.size();
        for (const SDL_FPoint& p : {out[i], out[j], in[j], out[i], in[j], in[i]})
            v.push_back({p, c, {0, 0}});
    }
    SDL_RenderGeometry(r_, nullptr, v.data(), int(v.size()), nullptr, 0);
}

void SdlPainter::paint(const PolygonItem& p)
{
    // A fan of triangles from the first corner.
    const SDL_Color c = sdl(p.colour);
    std::vector<SDL_Vertex> v;
    for (std::size_t i = 1; i + 1 < p.corners.size(); ++i)
        for (const Point& q : {p.corners[0], p.corners[i], p.corners[i + 1]})
            v.push_back({vp_.toPixels(q.x, q.y), c, {0, 0}});
    if (!v.empty())
        SDL_RenderGeometry(r_, nullptr, v.data(), int(v.size()), nullptr, 0);
}

// ---- [SECTION] Pictures ----------------------------------------------------

void SdlPainter::noteSize(const PictureItem& p)
{
    if (p.alpha != 255 || !software_)
        return;
    SDL_Texture* tex = pictures_.get(p.asset);
    if (!tex)
        return;
    const SDL_FRect dst = vp_.toPixels(p.box);
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    if (std::abs(dst.w - float(tw)) < 1.0f && std::abs(dst.h - float(th)) < 1.0f)
        return;  // copied unscaled
    const int w = std::max(1, int(std::lround(dst.w))), h = std::max(1, int(std::lround(dst.h)));
    seenNow_.insert(p.asset + "@" + std::to_string(w) + "x" + std::to_string(h));
}

void SdlPainter::paint(const PictureItem& p)
{
    SDL_Texture* tex = pictures_.get(p.asset);
    if (!tex)
        return;
    SDL_FRect dst = vp_.toPixels(p.box);
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    if (std::abs(dst.w - float(tw)) < 1.0f && std::abs(dst.h - float(th)) < 1.0f) {
        // Within a pixel of the texture's own size: drawn unscaled on whole
        // pixels, which is sharper and, on the software renderer, far cheaper.
        dst = {std::round(dst.x), std::round(dst.y), float(tw), float(th)};
    }
    SDL_SetTextureAlphaMod(tex, 255);
    if (p.alpha == 255 && software_ && (dst.w != float(tw) || dst.h != float(th))) {
        const SDL_Rect at{int(std::lround(dst.x)), int(std::lround(dst.y)), std::max(1, int(std::lround(dst.w))),
            std::max(1, int(std::lround(dst.h)))};
        // From a copy kept where the size holds from paint to paint; scaled
        // on the spot, on the same whole pixels, where it changes (a press, a zoom).
        bool kept = false;
        const bool keep = sizeHolds(p.asset, at.w, at.h) || smallSizeKept(at.w, at.h);
        seenNow_.insert(p.asset + "@" + std::to_string(at.w) + "x" + std::to_string(at.h));
        // Into the layer, which keeps what it was painted, a picture is not
        // kept at its size besides (a screen's ground would be held twice over).
        const bool intoLayer = layer_ && SDL_GetRenderTarget(r_) == layer_;
        if ((!keep || intoLayer) && stretchesInPlace(p.asset, tex, at)) {
            SDL_RenderCopy(r_, tex, nullptr, &at);
            return;
        }
        SDL_Texture* sized = sizedCopy(p.asset, tex, at.w, at.h, keep, kept);
        SDL_RenderCopy(r_, sized ? sized : tex, nullptr, &at);
        if (sized && !kept)
            SDL_DestroyTexture(sized);
        return;
    }
    if (p.alpha == 255) {
        SDL_RenderCopyF(r_, tex, nullptr, &dst);
        return;
    }
    if (software_ && (dst.w != float(tw) || dst.h != float(th))) {
        // A size another item keeps a copy at (a screen's ground fading out
        // over the same ground) is faded from that copy, unscaled: scaled and
        // blended at once, the software renderer would make a scratch copy the
        // picture's drawn size at every paint.
        const SDL_Rect at{int(std::lround(dst.x)), int(std::lround(dst.y)), std::max(1, int(std::lround(dst.w))),
            std::max(1, int(std::lround(dst.h)))};
        auto it = sized_.find(p.asset + "@" + std::to_string(at.w) + "x" + std::to_string(at.h));
        if (it != sized_.end()) {
            tex = it->second;
            dst = {float(at.x), float(at.y), float(at.w), float(at.h)};
        }
    }
    // Faded: drawn as two textured triangles whose vertex colour carries the
    // alpha. (SDL's software renderer drops blending from a scaled copy with
    // an alpha mod, which would punch see-through holes into the output.)
    const SDL_Color c{255, 255, 255, p.alpha};
    const SDL_Vertex v[4] = {{{dst.x, dst.y}, c, {0, 0}}, {{dst.x + dst.w, dst.y}, c, {1, 0}},
        {{dst.x + dst.w, dst.y + dst.h}, c, {1, 1}}, {{dst.x, dst.y + dst.h}, c, {0, 1}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;  // an opaque picture copied unblended is blended to fade
    SDL_GetTextureBlendMode(tex, &mode);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(r_, tex, v, 4, idx, 6);
    SDL_SetTextureBlendMode(tex, mode);
}

bool SdlPainter::stretchesInPlace(const std::string& asset, SDL_Texture* tex, const SDL_Rect& at) const
{
    if (sized_.count(asset + "@" + std::to_string(at.w) + "x" + std::to_string(at.h)))
        return false;
    SDL_Texture* target = SDL_GetRenderTarget(r_);
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    Uint32 format = 0, targetFormat = 0;
    if (!target || SDL_GetTextureBlendMode(tex, &mode) != 0 || mode != SDL_BLENDMODE_NONE ||
        SDL_QueryTexture(tex, &format, nullptr, nullptr, nullptr) != 0 ||
        SDL_QueryTexture(target, &targetFormat, nullptr, nullptr, nullptr) != 0 || format != targetFormat)
        return false;
    SDL_Rect clip{}, both{};
    SDL_RenderGetClipRect(r_, &clip);
    return SDL_RectEmpty(&clip) || (SDL_IntersectRect(&clip, &at, &both) && SDL_RectEquals(&both, &at));
}

void SdlPainter::dropSizedCopies()
{
    for (auto& [k, t] : sized_)
        SDL_DestroyTexture(t);
    sized_.clear();
    seenBefore_.clear();
}

bool SdlPainter::sizeHolds(const std::string& asset, int w, int h) const
{
    const std::string key = asset + "@" + std::to_string(w) + "x" + std::to_string(h);
    return sized_.count(key) || seenBefore_.count(key);
}

bool SdlPainter::smallSizeKept(int w, int h) const
{
    const long pixels = long(w) * h;
    if (pixels > kSmallCopyPixels)
        return false;
    long held = 0;
    for (const auto& [k, t] : sized_) {
        int tw = 0, th = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
        held += long(tw) * th;
    }
    return held + pixels <= kSmallCopiesBudget;
}

SDL_Texture* SdlPainter::clearTarget(int w, int h)
{
    SDL_Texture* t = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t)
        return nullptr;
    if (SDL_SetRenderTarget(r_, t) != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r_, 0, 0, 0, 0);
    SDL_RenderClear(r_);
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    return t;
}

SDL_Texture* SdlPainter::sizedCopy(const std::string& asset, SDL_Texture* tex, int w, int h, bool keep, bool& kept)
{
    const std::string key = asset + "@" + std::to_string(w) + "x" + std::to_string(h);
    kept = false;
    if (auto it = sized_.find(key); it != sized_.end()) {
        kept = true;
        return it->second;
    }
    if (!keep || long(w) * h > kMaxDrawnPixels || !SDL_RenderTargetSupported(r_))
        return nullptr;
    if (sized_.size() >= kMaxSizedCopies) {
        // The sizes a press or a fade held for a moment go; those the last
        // paint and this one drew (the screen's ground, its still pictures) stay.
        for (auto it = sized_.begin(); it != sized_.end();) {
            if (seenBefore_.count(it->first) || seenNow_.count(it->first)) {
                ++it;
                continue;
            }
            SDL_DestroyTexture(it->second);
            it = sized_.erase(it);
        }
        if (sized_.size() >= kMaxSizedCopies)
            dropSizedCopies();
    }
    SDL_Texture* previous = SDL_GetRenderTarget(r_);
    SDL_Texture* sized = clearTarget(w, h);
    if (!sized)
        return nullptr;
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;  // an opaque picture's copy is opaque too
    SDL_GetTextureBlendMode(tex, &mode);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(r_, tex, nullptr, nullptr);
    SDL_SetTextureBlendMode(tex, mode);
    SDL_SetRenderTarget(r_, previous);
    clipTo(nullptr);  // a target's clip is its own: the stage's is set again
    SDL_SetTextureBlendMode(sized, mode);
    if (keep) {
        sized_[key] = sized;
        kept = true;
    }
    return sized;
}

void SdlPainter::paint(const GroundItem& g)
{
    // The bars beside the stage (the parts of the output outside its
    // pixels), each filled with the colour and the picture mirrored at the
    // stage's edge next to it.
    const SDL_Rect s = stageClip_;
    const SDL_Rect bars[4] = {{0, 0, s.x, outH_}, {s.x + s.w, 0, outW_ - s.x - s.w, outH_}, {s.x, 0, s.w, s.y},
        {s.x, s.y + s.h, s.w, outH_ - s.y - s.h}};
    SDL_Texture* tex = g.asset.empty() ? nullptr : pictures_.get(g.asset);
    for (int i = 0; i < 4; ++i) {
        if (bars[i].w <= 0 || bars[i].h <= 0)
            continue;
        SDL_Rect at{};
        SDL_Texture* piece = tex ? groundPiece(g.asset, tex, i, bars[i], at) : nullptr;
        setClip(&bars[i]);
        SDL_SetRenderDrawColor(r_, g.colour.r, g.colour.g, g.colour.b, g.colour.a);
        SDL_RenderFillRect(r_, &bars[i]);
        if (piece)
            SDL_RenderCopy(r_, piece, nullptr, &at);
    }
    clipTo(nullptr);
}

void SdlPainter::dropGroundPieces()
{
    for (SDL_Texture*& t : groundPieces_) {
        if (t)
            SDL_DestroyTexture(t);
        t = nullptr;
    }
    groundKey_.clear();
}

SDL_Texture* SdlPainter::groundPiece(const std::string& asset, SDL_Texture* tex, int i, const SDL_Rect& bar,
    SDL_Rect& at)
{
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    const std::string key = asset + "@" + std::to_string(tw) + "x" + std::to_string(th) + "@" + std::to_string(outW_) +
                            "x" + std::to_string(outH_);
    if (key != groundKey_) {
        dropGroundPieces();
        groundKey_ = key;
    }
    if (groundPieces_[i]) {
        at = groundAt_[i];
        return groundPieces_[i];
    }
    if (tw <= 0 || th <= 0 || !SDL_RenderTargetSupported(r_))
        return nullptr;
    // The whole picture mirrored beside the stage, and the part of it the bar shows.
    const SDL_FRect stage = vp_.toPixels({0, 0, kStageWidth, kStageHeight});
    const SDL_FRect m = i == 0   ? SDL_FRect{stage.x - stage.w, stage.y, stage.w, stage.h}
                        : i == 1 ? SDL_FRect{stage.x + stage.w, stage.y, stage.w, stage.h}
                        : i == 2 ? SDL_FRect{stage.x, stage.y - stage.h, stage.w, stage.h}
                                 : SDL_FRect{stage.x, stage.y + stage.h, stage.w, stage.h};
    const SDL_Rect mirrored = covering(m);
    SDL_Rect shown;
    if (!SDL_IntersectRect(&bar, &mirrored, &shown))
        return nullptr;
    // Only the source pixels that land in the bar are copied (flipping and
    // scaling the whole picture would make stage-sized scratch copies): along
    // each axis the shown span's share of the mirror, turned round where it is flipped.
    const bool flipX = i < 2;
    auto span = [](float from, float size, int shownFrom, int shownSize, int texSize, bool flip, int& src0, int& src1,
                    float& dst0, float& dst1) {
        double f0 = (shownFrom - from) / double(size), f1 = (shownFrom + shownSize - from) / double(size);
        if (flip)
            std::tie(f0, f1) = std::pair{1.0 - f1, 1.0 - f0};
        src0 = std::clamp(int(std::floor(f0 * texSize)), 0, texSize);
        src1 = std::clamp(int(std::ceil(f1 * texSize)), src0, texSize);
        const double g0 = double(src0) / texSize, g1 = double(src1) / texSize;
        dst0 = float(from + size * (flip ? 1.0 - g1 : g0));
        dst1 = float(from + size * (flip ? 1.0 - g0 : g1));
    };
    int sx0 = 0, sx1 = 0, sy0 = 0, sy1 = 0;
    float dx0 = 0, dx1 = 0, dy0 = 0, dy1 = 0;
    span(m.x, m.w, shown.x, shown.w, tw, flipX, sx0, sx1, dx0, dx1);
    span(m.y, m.h, shown.y, shown.h, th, !flipX, sy0, sy1, dy0, dy1);
    if (sx1 <= sx0 || sy1 <= sy0)
        return nullptr;
    SDL_Texture* previous = SDL_GetRenderTarget(r_);
    SDL_Texture* piece = clearTarget(shown.w, shown.h);
    if (!piece)
        return nullptr;
    const SDL_Rect src{sx0, sy0, sx1 - sx0, sy1 - sy0};
    const SDL_FRect dst{dx0 - float(shown.x), dy0 - float(shown.y), dx1 - dx0, dy1 - dy0};
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(tex, &mode);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
    SDL_SetTextureAlphaMod(tex, 255);
    SDL_RenderCopyExF(r_, tex, &src, &dst, 0.0, nullptr, flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_VERTICAL);
    SDL_SetTextureBlendMode(tex, mode);
    SDL_SetRenderTarget(r_, previous);
    clipTo(nullptr);  // a target's clip is its own: the stage's is set again
    SDL_SetTextureBlendMode(piece, SDL_BLENDMODE_BLEND);
    groundPieces_[i] = piece;
    groundAt_[i] = shown;
    at = shown;
    return piece;
}

bool SdlPainter::takeVideoFrame(const DrawList& list, int w, int h)
{
    videoTaken_ = false;
    if (!video_)
        return false;
    for (const DrawItem& item : list.items())
        if (const auto* v = std::get_if<VideoItem>(&item)) {
            const SDL_Point drawn = drawnSize(w, h);
            const SDL_FRect dst = Viewport::fit(drawn.x, drawn.y).toPixels(v->box);
            videoFrame_ = video_->frame(int(std::lround(dst.w)), int(std::lround(dst.h)));
            videoTaken_ = true;
            return videoFrame_.fresh;
        }
    return false;
}

void SdlPainter::paint(const VideoItem& item)
{
    if (!video_)
        return;
    const SDL_FRect dst = vp_.toPixels(item.box);
    const VideoFrame f = videoTaken_ ? videoFrame_ : video_->frame(int(std::lround(dst.w)), int(std::lround(dst.h)));
    videoTaken_ = false;
    if (!f.pixels)
        return;
    bool upload = f.fresh;
    if (!videoTexture_ || videoW_ != f.width || videoH_ != f.height) {
        if (videoTexture_)
            SDL_DestroyTexture(videoTexture_);
        // Uploaded at the device's pixel size, streamed frame by frame.
        videoTexture_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, f.width, f.height);
        if (!videoTexture_)
            return;
        SDL_SetTextureScaleMode(videoTexture_, SDL_ScaleModeLinear);
        videoW_ = f.width;
        videoH_ = f.height;
        upload = true;
    }
    if (upload)
        SDL_UpdateTexture(videoTexture_, nullptr, f.pixels, int(f.stride));
    SDL_RenderCopyF(r_, videoTexture_, nullptr, &dst);
}

// ---- [SECTION] Texts -------------------------------------------------------

void SdlPainter::paint(const TextItem& t)
{
    if (t.text.empty())
        return;
    if (!t.fitWidth) {
        text(t, t.pointSize);
        return;
    }
    const int size = fittedPointSize(t);
    if (isNumber(t.text) && t.align == TextAlign::Left && !t.wrap)
        digits(t, size);
    else
        text(t, size);
}

int SdlPainter::fittedPointSize(const TextItem& t)
{
    // A score wider than its box would lose its last digits to the clip
    // ("3500" read as "350"): the text is set smaller until it fits.
    const int w = texts_.width(t.text, int(std::lround(t.pointSize * vp_.scale)), t.bold);
    if (w < 0)
        return t.pointSize;
    const double boxW = t.box.w * vp_.scale;
    if (w <= boxW)
        return t.pointSize;
    return std::max(1, int(std::floor(t.pointSize * boxW / w)));
}

void SdlPainter::text(const TextItem& t, int pointSize)
{
    const SDL_FRect px = vp_.toPixels(t.box);
    const int size = int(std::lround(pointSize * vp_.scale));
    const auto e =
        texts_.get(t.text, size, t.bold, sdl(t.colour), t.wrap ? std::max(1, int(px.w)) : 0, alignOf(t.align));
    if (!e.texture)
        return;
    float x = px.x;
    if (t.align == TextAlign::Centre)
        x = px.x + (px.w - e.w) / 2;
    else if (t.align == TextAlign::Right)
        x = px.x + px.w - e.w;
    const float y = t.wrap ? px.y : px.y + (px.h - e.h) / 2;
    const SDL_Rect clip = covering(px);
    clipTo(&clip);
    const SDL_FRect dst{std::round(x), std::round(y), float(e.w), float(e.h)};
    SDL_RenderCopyF(r_, e.texture, nullptr, &dst);
    clipTo(nullptr);
}

void SdlPainter::digits(const TextItem& t, int pointSize)
{
    // A score changes at every catch: its digits are set once per size and
    // put side by side, so the frame of a catch renders no new text.
    const SDL_FRect px = vp_.toPixels(t.box);
    const int pixels = int(std::lround(pointSize * vp_.scale));
    const SDL_Rect clip = covering(px);
    clipTo(&clip);
    float x = std::round(px.x);
    for (char ch : t.text) {
        const auto e = texts_.get(std::string(1, ch), pixels, t.bold, sdl(t.colour), 0, TextTextures::Align::Left);
        if (!e.texture)
            continue;
        const SDL_FRect dst{x, std::round(px.y + (px.h - e.h) / 2), float(e.w), float(e.h)};
        SDL_RenderCopyF(r_, e.texture, nullptr, &dst);
        x += float(e.w);
    }
    clipTo(nullptr);
}
