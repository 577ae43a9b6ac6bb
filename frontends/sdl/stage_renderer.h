#pragma once

#include <SDL.h>

#include "app/app.h"
#include "backends/sdl/sdl_painter.h"
#include "backends/sdl/viewport.h"
#include "draw/stage_change.h"
#include "platform/asset_reader.h"

class VideoPlayers;

// Draws the app as it is now with an SDL renderer: the core describes the
// stage (the intro or the current screen, every level's container, the
// shown video player) and the SDL painter paints that description. It
// reads the app's and the players' state and changes none of it.
class StageRenderer {
public:
    StageRenderer(SDL_Renderer* renderer, const AssetReader& reader, const App& app);

    // Draws the shown video player too (not owned; nullptr: none).
    void setVideoPlayers(const VideoPlayers* players);
    // Starts decoding the pictures the first frames and every level need
    // (the intro's, then the game's and the notes') at (at most) the given
    // pixels per stage unit; every other picture is decoded as its screen is first drawn.
    void preload(double pixelsPerUnit = AssetCatalogue::kPictureScale);
    // The pictures preload starts with, in order.
    static std::vector<std::string> preloadOrder();
    // Starts decoding those pictures before there is a renderer (or a
    // catalogue), at the scale an output is expected to have, to be handed to adopt.
    static std::unique_ptr<PictureDecoder> startDecoding(const AssetReader& reader, double expectedPixelsPerUnit);
    // Takes over such a decoder, for an output whose scale was expected.
    void adopt(std::unique_ptr<PictureDecoder> decoder, double expectedPixelsPerUnit);
    // The names of the pictures held as textures now.
    std::vector<std::string> picturesHeld() const { return painter_.picturesHeld(); }
    // Waits until every picture is a texture (offscreen shots, benchmarks); throws naming a bad file.
    void preloadAll() { painter_.preloadAll(); }
    // Whether the pictures of the screens one tap from the current one are
    // decoded on a thread as it is entered (on unless set off).
    void setDecodeAhead(bool on) { decodeAhead_ = on; }
    // Waits until those pictures are decoded (benchmarks: the pause between two taps).
    void finishAhead() { painter_.finishAhead(); }
    // Draws the whole stage into an output of w x h pixels; throws naming a picture that cannot be decoded.
    void draw(int w, int h);
    // Draws it only if it differs from what was drawn last (its draw list,
    // the output's size, a new video frame) or mustPaint says the output
    // lost it, and then (where the output keeps its pixels) only where it
    // differs; true if it drew.
    bool drawIfChanged(int w, int h, bool mustPaint);
    // Shows the last drawing in the renderer's window (only its changed parts, where it can).
    void present() { painter_.present(); }
    // The output pixels the last drawing painted (nullopt: all of them).
    const std::optional<std::vector<SDL_Rect>>& painted() const { return painter_.painted(); }
    // The viewport of the last draw.
    const Viewport& viewport() const { return painter_.viewport(); }

private:
    // Paints the list (only where it differs from the last, if mayPaintPart),
    // then lets go of the last screen's pictures once a new screen is shown.
    void paint(DrawList list, int w, int h, bool mayPaintPart);

    const App& app_;
    const VideoPlayers* players_ = nullptr;
    SdlPainter painter_;
    StageChange change_;
    long entriesKept_ = -1;  // the screen entry whose pictures alone are kept
    bool decodeAhead_ = true;
};
