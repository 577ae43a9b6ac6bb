#pragma once

#include <map>
#include <memory>
#include <string>

#include "app/app.h"
#include "frontends/sdl/stage_renderer.h"
#include "platform/asset_reader.h"

struct SDL_Surface;
struct SDL_Renderer;
class VideoPlayers;

// Draws the stage with the app's own renderer into an offscreen surface
// (SDL's software renderer, no window or display needed) and writes it as
// a PNG of 800 x 480 times the scale.
class OffscreenShot {
public:
    OffscreenShot(const AssetReader& reader, const App& app);
    ~OffscreenShot();
    OffscreenShot(const OffscreenShot&) = delete;
    OffscreenShot& operator=(const OffscreenShot&) = delete;

    // Draws the shown video player too (not owned; nullptr: none).
    void setVideoPlayers(const VideoPlayers* players);
    // Draws and writes the picture; returns an error text, empty on success.
    std::string write(const std::string& path, int scale);

private:
    // What draws at one scale, torn down stage first, then its renderer,
    // then the surface under it (members go in reverse order), however
    // far making it got.
    struct FreeSurface {
        void operator()(SDL_Surface* s) const;
    };
    struct DestroyRenderer {
        void operator()(SDL_Renderer* r) const;
    };
    struct Target {
        std::unique_ptr<SDL_Surface, FreeSurface> surface;
        std::unique_ptr<SDL_Renderer, DestroyRenderer> renderer;
        std::unique_ptr<StageRenderer> stage;
    };
    Target& target(int scale);

    const AssetReader& reader_;
    const App& app_;
    const VideoPlayers* players_ = nullptr;
    std::map<int, Target> targets_;
};
