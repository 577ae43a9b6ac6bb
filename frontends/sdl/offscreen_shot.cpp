/*
 * Keeps one complete drawing target per scale, made at the first shot of that scale and reused by
 * later ones. Each write() draws the app's state as it is then, so the reader and the app, held by
 * reference, must outlive this object.
 */
#include "frontends/sdl/offscreen_shot.h"

#include <SDL.h>
#include <SDL_image.h>

#include <stdexcept>

#include "frontends/sdl/stage_renderer.h"

OffscreenShot::OffscreenShot(const AssetReader& reader, const App& app) : reader_(reader), app_(app) {}

OffscreenShot::~OffscreenShot() = default;

void OffscreenShot::FreeSurface::operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }

void OffscreenShot::DestroyRenderer::operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }

OffscreenShot::Target& OffscreenShot::target(int scale)
{
    auto it = targets_.find(scale);
    if (it != targets_.end())
        return it->second;
    // Skipped when SDL video already runs; otherwise the hints must be set before the start, which
    // is when SDL reads them.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // SIGINT and SIGTERM keep ending the process
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            throw std::runtime_error(std::string("cannot start SDL video: ") + SDL_GetError());
    }
    // A picture that fails to decode throws from here on: what was made so far is let go.
    Target t;
    // Scale 2 gives 1600 x 960 pixels.
    t.surface.reset(SDL_CreateRGBSurfaceWithFormat(0, int(kStageWidth) * scale, int(kStageHeight) * scale, 32,
        SDL_PIXELFORMAT_ARGB8888));
    if (!t.surface)
        throw std::runtime_error(std::string("cannot make an offscreen surface: ") + SDL_GetError());
    t.renderer.reset(SDL_CreateSoftwareRenderer(t.surface.get()));
    if (!t.renderer)
        throw std::runtime_error(std::string("cannot make an offscreen renderer: ") + SDL_GetError());
    t.stage = std::make_unique<StageRenderer>(t.renderer.get(), reader_, app_);
    t.stage->preload(scale);
    t.stage->preloadAll();
    t.stage->setVideoPlayers(players_);
    // Stored only once complete, so a throw above leaves no entry and the next call tries again.
    // References into a map stay valid as other scales are added.
    return targets_.emplace(scale, std::move(t)).first->second;
}

void OffscreenShot::setVideoPlayers(const VideoPlayers* players)
{
    // Remembered for targets made later; those already made are told at once.
    players_ = players;
    for (auto& [s, t] : targets_)
        t.stage->setVideoPlayers(players);
}

std::string OffscreenShot::write(const std::string& path, int scale)
{
    try {
        Target& t = target(scale);
        t.stage->draw(t.surface->w, t.surface->h);
        // SDL may queue drawing commands; presenting carries them out on the surface before its
        // pixels are saved.
        SDL_RenderPresent(t.renderer.get());
        if (IMG_SavePNG(t.surface.get(), path.c_str()) != 0)
            return "cannot write " + path + ": " + IMG_GetError();
    } catch (const std::exception& e) {
        // Failures in making the target or drawing reach the caller as text, like a failed save.
        return e.what();
    }
    return {};
}
