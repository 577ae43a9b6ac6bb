#pragma once

#include <SDL.h>

#include "app/app.h"
#include "platform/asset_reader.h"
#include "platform/sdl/sdl_painter.h"
#include "platform/sdl/viewport.h"
#include "scene/stage_change.h"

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
    // Starts decoding every picture of the catalogue (the intro's first, then
    // the game's) at (at most) the given pixels per stage unit.
    void preload(double pixelsPerUnit = AssetCatalogue::kPictureScale);
    // Waits until every picture is a texture (offscreen shots, benchmarks); throws naming a bad file.
    void preloadAll() { painter_.preloadAll(); }
    // Draws the whole stage into an output of w x h pixels; throws naming a picture that cannot be decoded.
    void draw(int w, int h);
    // Draws it only if it differs from what was drawn last (its draw list,
    // the output's size, a new video frame) or mustPaint says the output
    // lost it; true if it drew.
    bool drawIfChanged(int w, int h, bool mustPaint);
    // The viewport of the last draw.
    const Viewport& viewport() const { return painter_.viewport(); }

private:
    const App& app_;
    const VideoPlayers* players_ = nullptr;
    SdlPainter painter_;
    StageChange change_;
};
