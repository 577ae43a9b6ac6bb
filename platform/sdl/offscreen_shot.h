#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/app.h"
#include "platform/asset_reader.h"
#include "platform/sdl/stage_renderer.h"
#include "sim/shot_writer.h"

struct SDL_Surface;
struct SDL_Renderer;

// Draws the stage with the app's own renderer into an offscreen surface
// (SDL's software renderer, no window or display needed) and writes it as
// a PNG of 800 x 480 times the scale.
class OffscreenShot : public ShotWriter {
public:
    OffscreenShot(const AssetReader& reader, const App& app);
    ~OffscreenShot() override;
    std::string writeShot(const std::string& path, int scale) override;
    // Makes what each offscreen renderer draws over the stage (the video player), given that renderer.
    using OverlayMaker = std::function<std::unique_ptr<StageRenderer::Overlay>(StageRenderer&)>;
    void setOverlayMaker(OverlayMaker maker) { overlayMaker_ = std::move(maker); }

private:
    struct Target {
        SDL_Surface* surface = nullptr;
        SDL_Renderer* renderer = nullptr;
        std::unique_ptr<StageRenderer> stage;
        std::unique_ptr<StageRenderer::Overlay> overlay;
    };
    Target& target(int scale);

    const AssetReader& reader_;
    const App& app_;
    std::map<int, Target> targets_;
    OverlayMaker overlayMaker_;
};
