#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "assets/asset_catalogue.h"
#include "backends/sdl/picture_textures.h"
#include "backends/sdl/text_textures.h"
#include "backends/sdl/viewport.h"
#include "draw/draw_list.h"
#include "platform/asset_reader.h"
#include "platform/video_backend.h"

// Paints a draw list with an SDL renderer into an output of some pixel
// size: the stage letterboxed into it and nothing but the list's ground
// (see GroundItem) drawn outside it,
// pictures from their textures (unscaled on whole pixels when within a
// pixel of the texture's size), texts at the output's pixel size (a score
// composed from cached digits), rounded fills as spans and cached
// corner pieces, other shapes as triangles, the video's latest
// picture through a streaming texture, and a list's reusable part kept in
// a texture of its own for as long as its key stays the same. An output
// larger than the renderer's textures can be, or than a pixel budget, is
// drawn at the largest size within both and scaled once to the output, so
// no texture (the layer, a text, the video's picture) grows with a huge
// window; it is let go when the output is small again. On SDL's software
// renderer, whose output keeps its pixels, a list that differs little from
// the last one is painted only where it differs (see StageDamage) and only
// those parts are shown; where one part alone changes behind items that
// stay the same (a pad's fading press over the screen's ground and the
// pad's shadow), what those items leave there is kept and copied in
// before the changing items are painted over it. It decides nothing about what is drawn or how it
// looks: the list does.
class SdlPainter {
public:
    SdlPainter(SDL_Renderer* renderer, const AssetReader& reader, const AssetCatalogue& assets);
    ~SdlPainter();
    SdlPainter(const SdlPainter&) = delete;
    SdlPainter& operator=(const SdlPainter&) = delete;

    // Starts decoding the pictures named, in order, at (at most) the given pixels per stage unit.
    void preload(double pixelsPerUnit, std::vector<std::string> order);
    // Takes over a picture decoder started before the renderer (see PictureTextures::adopt).
    void adopt(std::unique_ptr<PictureDecoder> decoder, double pixelsPerUnit, std::vector<std::string> order);
    // Lets go of every picture the list does not draw, but the game's and the notes'.
    void keepPicturesOf(const DrawList& list, std::vector<std::string> ahead = {});
    // Waits until the pictures asked for ahead are decoded.
    void finishAhead() { pictures_.finishAhead(); }
    // The names of the pictures held as textures now.
    std::vector<std::string> picturesHeld() const { return pictures_.held(); }
    // Waits until every picture is a texture; throws naming a bad file.
    void preloadAll();
    // Where the video's pictures come from (nullptr: none; a video item then shows nothing).
    void setVideoSource(VideoBackend* video) { video_ = video; }
    // Paints the list into an output of w x h pixels; throws naming a picture that cannot be decoded.
    // mayPaintPart: the output still holds the last paint, so only where the lists differ need be painted.
    void paint(const DrawList& list, int w, int h, bool mayPaintPart = false);
    // Shows what the last paint drew in the renderer's window: only the parts it painted, where it can.
    void present();
    // The output pixels the last paint painted (nullopt: all of them).
    const std::optional<std::vector<SDL_Rect>>& painted() const { return damage_; }
    // Takes the video's latest picture for the list's video box at that
    // output size, to be painted by the next paint; true if it is a new one.
    bool takeVideoFrame(const DrawList& list, int w, int h);
    // The viewport of the last paint.
    const Viewport& viewport() const { return vp_; }
    // The most pixels an output is drawn at (4096 x 4096); a larger one is drawn smaller and scaled up.
    static constexpr long kMaxDrawnPixels = 4096L * 4096L;
    // The size an output of w x h pixels is drawn at: w x h, or the largest
    // size of the same shape within the budget and the renderer's texture size.
    SDL_Point drawnSize(int w, int h) const;

private:
    // Paints the list into the current target, an output of w x h pixels
    // (only where it differs from the last list, if mayPaintPart and the output is the same).
    void paintFrame(const DrawList& list, int w, int h, bool mayPaintPart);
    // A new w x h target texture, fully transparent, made the render target (nullptr, and the target unchanged,
    // when it cannot be made).
    SDL_Texture* clearTarget(int w, int h);
    // The picture's texture scaled to w x h pixels: the one kept, or a new
    // one, kept if `keep` (until the screen or the output's scale changes),
    // else the caller's to free (`kept` says which); nullptr if it cannot be made.
    SDL_Texture* sizedCopy(const std::string& asset, SDL_Texture* tex, int w, int h, bool keep, bool& kept);
    // Whether a sized copy of the picture at w x h is kept or is to be kept
    // now: the picture was drawn at that size by an earlier paint too (one
    // that changes size from frame to frame, a press or a zoom, is not kept).
    bool sizeHolds(const std::string& asset, int w, int h) const;
    // Whether a small picture's copy at a size held for a moment (a pad's
    // press steps through the same few sizes at every tap) is kept too:
    // while all the sized copies stay within a budget of pixels.
    bool smallSizeKept(int w, int h) const;
    static constexpr long kSmallCopyPixels = 512L * 512L;
    static constexpr long kSmallCopiesBudget = 2L * 1024L * 1024L;
    void dropSizedCopies();
    // Whether an opaque picture is scaled straight into the current target
    // rather than through a copy at its drawn size made for this paint
    // alone: where the target is a texture of the picture's own format (the
    // layer, a sized copy) and the whole of `at` is inside the clip, the
    // software renderer stretches it in place to the same pixels, with no
    // scratch copy (a stage-sized one for a screen's ground).
    bool stretchesInPlace(const std::string& asset, SDL_Texture* tex, const SDL_Rect& at) const;
    // Whether a picture is copied scaled (or faded), and the output pixels it covers.
    bool scaledCopy(const PictureItem& p, SDL_Rect& covers);
    // Grows the parts to be painted over every scaled picture they reach into, merging those that then overlap.
    void growOverScaledPictures(const DrawList& list, std::vector<SDL_Rect>& parts);
    // Whether the list may keep what its leading items paint: no reusable
    // part with a key (painted through the layer) and no video (its picture
    // changes under the same item).
    static bool keepsLeadingItems(const DrawList& list);
    // Whether the leading items kept are the list's first ones and what they left covers the part.
    bool leadingItemsCover(const DrawList& list, const SDL_Rect& part) const;
    // Keeps the pixels of `at` in the current target as what the list's first n items paint there.
    void keepLeadingItems(const DrawList& list, std::size_t n, const SDL_Rect& at);
    void dropLeadingItems();
    // The largest part (in output pixels) whose leading items' pixels are
    // kept: a pad's press is far smaller; a change over most of the stage
    // (the intro's ripples) would keep a copy the stage's size for nothing.
    static constexpr long kMaxLeadingPixels = 1024L * 1024L;
    // Sets the clip to a rectangle of the output (nullptr: all of it), within the part being painted.
    void setClip(const SDL_Rect* r);
    // Whether an item cannot touch the part being painted, so it is left out of it.
    bool outsidePart(const DrawItem& item);
    // Notes the size a picture left out of a part is drawn at, as painting it would.
    void noteSize(const PictureItem& p);
    // Paints items [from, to) directly into the current target.
    void paintItems(const std::vector<DrawItem>& items, std::size_t from, std::size_t to);
    // Paints a reusable part (items [from, to): after its LayerBegin up to
    // its LayerEnd) and the items after its LayerEnd up to tailTo through the layer texture.
    void paintLayer(const std::string& key, const std::vector<DrawItem>& items, std::size_t from, std::size_t to,
        std::size_t tailTo);
    void dropLayer();
    void paint(const FillItem& f);
    // Corners of at most this radius in pixels are drawn from cached pieces; bigger ones row by row.
    static constexpr int kCachedCornerMax = 64;
    // The cached corner piece of a rounded fill: white, its alpha the disc's coverage.
    SDL_Texture* corner(int radius, int quadrant);
    // The four corners of the rounded box (x0, y0)-(x1, y1) drawn row by row, nothing cached.
    void roundCorners(int x0, int y0, int x1, int y1, int rad, Rgba colour);
    void paint(const BandItem& b);
    void paint(const PolygonItem& p);
    void paint(const PictureItem& p);
    void paint(const TextItem& t);
    void paint(const VideoItem& v);
    void paint(const GroundItem& g);
    // The piece of the ground's picture that bar i (0 left, 1 right, 2
    // above, 3 below) shows, mirrored at the stage's edge and cut to the
    // bar, and where it goes (`at`); made once for the picture and the output
    // size, so a paint copies it pixel for pixel instead of flipping and
    // scaling the whole stage-sized picture; nullptr if it cannot be made.
    SDL_Texture* groundPiece(const std::string& asset, SDL_Texture* tex, int i, const SDL_Rect& bar, SDL_Rect& at);
    void dropGroundPieces();
    // A text at a point size, clipped to its box.
    void text(const TextItem& t, int pointSize);
    // A number composed of cached digits side by side, left-aligned in its box.
    void digits(const TextItem& t, int pointSize);
    // The point size at which a text fits its box's width.
    int fittedPointSize(const TextItem& t);
    // Clips drawing to a rectangle within the stage (nullptr: the whole stage).
    void clipTo(const SDL_Rect* r);

    SDL_Renderer* r_;
    PictureTextures pictures_;
    TextTextures texts_;
    VideoBackend* video_ = nullptr;
    Viewport vp_;
    int outW_ = 0, outH_ = 0;          // the output's size in pixels
    double textScale_ = 0.0;           // the scale the text cache was made at
    bool painted_ = false;             // a frame was painted (the first makes only its own textures)
    SDL_Rect stageClip_{0, 0, 0, 0};   // the stage's pixels in the output
    SDL_Texture* layer_ = nullptr;     // the last reusable part, drawn once
    std::string layerKey_;             // the key of the part the layer holds
    std::vector<DrawItem> layerTail_;  // the items after the part the layer holds too
    VideoFrame videoFrame_;            // taken before the paint, or none
    bool videoTaken_ = false;
    std::map<int, SDL_Texture*> corners_;  // by radius * 4 + quadrant
    SDL_Texture* videoTexture_ = nullptr;
    int videoW_ = 0, videoH_ = 0;
    int maxTextureW_ = 0, maxTextureH_ = 0;  // the renderer's limits (0: none)
    SDL_Texture* scaled_ = nullptr;          // a too large output's picture, drawn smaller
    bool software_ = false;                  // SDL's software renderer: the output keeps its pixels
    DrawList last_;                          // the list last painted whole into the output as it is
    bool haveLast_ = false;
    std::optional<std::vector<SDL_Rect>> damage_;  // what the last paint painted (nullopt: all)
    const SDL_Rect* part_ = nullptr;               // the part being painted now, or nullptr: all
    // Pictures drawn at another size than their texture's, on the software
    // renderer: scaled once and then copied pixel for pixel, so a part of
    // one painted alone matches the whole (a clipped scaled copy samples its
    // source from where the clip starts). By name and size.
    std::map<std::string, SDL_Texture*> sized_;
    static constexpr std::size_t kMaxSizedCopies = 96;
    std::string groundKey_;              // the picture and output size the ground's pieces are made for
    SDL_Texture* groundPieces_[4] = {};  // by bar, or nullptr: not made yet
    SDL_Rect groundAt_[4] = {};          // where each piece goes in the output
    // What the leading items of the last partly painted list left in part
    // of the output: those items, where, and its pixels (nullptr: none kept).
    std::vector<DrawItem> leading_;
    SDL_Rect leadingAt_{0, 0, 0, 0};
    SDL_Texture* leadingTex_ = nullptr;
    std::set<std::string> seenBefore_,
        seenNow_;  // the sizes pictures were drawn scaled at by the last paint and this one
};
