// The app on a device or a desktop: SDL's window, input, audio device and
// event loop around the platform-independent App.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <future>
#include <map>
#include <memory>
#include <string>

#include "app/app.h"
#include "platform/mixer.h"
#include "platform/sdl/real_clock.h"
#include "platform/sdl/sdl_audio_device.h"
#include "platform/sdl/sdl_asset_reader.h"
#include "platform/sdl/deferred_video_backend.h"
#include "platform/sdl/install_layout.h"
#include "platform/sdl/stage_renderer.h"
#include "platform/sdl/video_overlay.h"
#include "video/video_players.h"
#include "app/app_core.h"

// Where an installed app's assets and video module lie, relative to its folder.
#ifndef TABUH_INSTALL_DATA_REL
#define TABUH_INSTALL_DATA_REL "../share/tabuh"
#endif
#ifndef TABUH_INSTALL_MODULE_REL
#define TABUH_INSTALL_MODULE_REL "../lib/tabuh/libtabuh-video.so"
#endif

namespace {

#if defined(__ANDROID__) || defined(__IPHONEOS__)
constexpr bool kMobile = true;
#else
constexpr bool kMobile = false;
#endif

// Touch fingers get small ids of their own; the mouse is finger 0.
class FingerIds {
public:
    int idOf(SDL_FingerID f)
    {
        auto it = ids_.find(f);
        if (it != ids_.end())
            return it->second;
        return ids_[f] = next_++;
    }
    void release(SDL_FingerID f) { ids_.erase(f); }

private:
    std::map<SDL_FingerID, int> ids_;
    int next_ = 1;
};

SDL_Window* openWindow()
{
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    int w = int(kStageWidth) * 2, h = int(kStageHeight) * 2;
    if (kMobile) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    } else {
        flags |= SDL_WINDOW_RESIZABLE;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && (usable.w < w || usable.h < h)) {
            const double s = std::min(usable.w * 0.95 / kStageWidth, usable.h * 0.9 / kStageHeight);
            w = std::max(200, int(kStageWidth * s));
            h = std::max(120, int(kStageHeight * s));
        }
    }
    return SDL_CreateWindow("Tabuh", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
}

}  // namespace

int main(int, char**)
{
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "tabuh: cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    char* base = SDL_GetBasePath();
    const std::string exeDir = base ? base : "./";
    SDL_free(base);
    std::string assetRoot, modulePath;
    try {
        const InstallLayout layout = InstallLayout::find(exeDir, TABUH_INSTALL_DATA_REL, TABUH_INSTALL_MODULE_REL);
        assetRoot = layout.assetRoot();
        modulePath = layout.modulePath();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tabuh: %s\n", e.what());
        SDL_Quit();
        return 1;
    }

    RealClock clock;
    SdlAssetReader reader(assetRoot);
    Mixer mixer;  // outlives the core and the device
    std::unique_ptr<DeferredVideoBackend> videoBackend;  // the players outlive the core too
    std::unique_ptr<VideoPlayers> videos;
    // The assets load on a thread of their own while SDL opens the audio
    // device, the video player and the window: start-up pays for the
    // longer of the two, not their sum.
    auto loading = std::async(std::launch::async, [&] { return std::make_unique<AppCore>(clock, reader); });
    auto fail = [&](const std::string& what) {
        std::fprintf(stderr, "tabuh: %s\n", what.c_str());
        try {
            loading.wait();
        } catch (...) {
        }
        SDL_Quit();
        return 1;
    };
    std::unique_ptr<SdlAudioDevice> audioOut;
    try {
        audioOut = std::make_unique<SdlAudioDevice>(mixer);
        videoBackend = std::make_unique<DeferredVideoBackend>(modulePath);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    SDL_Window* window = openWindow();
    if (!window)
        return fail(std::string("cannot open a window: ") + SDL_GetError());
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer)
        return fail(std::string("cannot create a renderer: ") + SDL_GetError());

    std::unique_ptr<AppCore> assembly;
    try {
        assembly = loading.get();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tabuh: %s\n", e.what());
        SDL_Quit();
        return 1;
    }
    App& app = assembly->app();
    assembly->audio().attach(&mixer);
    videos = std::make_unique<VideoPlayers>(*videoBackend, clock, assetRoot + "videos");
    app.setVideoHost(videos.get());

    std::unique_ptr<StageRenderer> stage;
    try {
        stage = std::make_unique<StageRenderer>(renderer, reader, app);
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        stage->preload(Viewport::fit(ow, oh).scale);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tabuh: %s\n", e.what());
        return 1;
    }
    auto videoOverlay = std::make_unique<VideoOverlay>(*stage, *videos);
    stage->setOverlay(videoOverlay.get());

    FingerIds fingers;
    bool backTrapSet = false;
    auto toStage = [&](double px, double py, double& sx, double& sy) { stage->viewport().toStage(px, py, sx, sy); };
    // A mouse position (window coordinates) in stage units; the renderer's
    // output may have more pixels than the window has coordinates (HiDPI).
    auto mouseToStage = [&](double wx, double wy, double& sx, double& sy) {
        int ww, wh, ow, oh;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        toStage(wx * ow / std::max(1, ww), wy * oh / std::max(1, wh), sx, sy);
    };

    bool drawnOnce = false;
    bool eventsSinceDraw = false;
    long entriesDrawn = -1;  // the screen entry last drawn
    while (!app.quitRequested()) {
        // Sleep until the next frame or timer, or until input arrives: no busy loop.
        // While nothing moves by itself, only input or a timer can change
        // anything: sleep long instead of waking for every frame.
        double due = app.animating() || eventsSinceDraw ? app.nextFrameMs() : clock.nowMs() + 500.0;
        if (auto t = app.scheduler().nextDue())
            due = std::min(due, *t);
        const double waitMs = due - clock.nowMs();
        SDL_Event e;
        bool have = waitMs > 0.5 ? SDL_WaitEventTimeout(&e, int(waitMs)) : SDL_PollEvent(&e);
        while (have) {
            eventsSinceDraw = true;
            double sx, sy;
            switch (e.type) {
            case SDL_QUIT:
                app.quit();
                break;
            case SDL_KEYDOWN:
                if (e.key.repeat)
                    break;
                if (e.key.keysym.scancode == SDL_SCANCODE_AC_BACK || (!kMobile && e.key.keysym.scancode == SDL_SCANCODE_ESCAPE))
                    app.backKey();
                else
                    app.keyDown(SDL_GetKeyName(e.key.keysym.sym));
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID)
                    break;
                if (e.button.button == SDL_BUTTON_X1) {
                    app.backKey();
                    break;
                }
                if (e.button.button != SDL_BUTTON_LEFT)
                    break;
                mouseToStage(e.button.x, e.button.y, sx, sy);
                app.pointerDown(0, sx, sy);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID)
                    break;
                mouseToStage(e.motion.x, e.motion.y, sx, sy);
                app.pointerMove(0, sx, sy);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                    break;
                mouseToStage(e.button.x, e.button.y, sx, sy);
                app.pointerUp(0, sx, sy);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                int ow, oh;
                SDL_GetRendererOutputSize(renderer, &ow, &oh);
                toStage(e.tfinger.x * ow, e.tfinger.y * oh, sx, sy);
                const int id = fingers.idOf(e.tfinger.fingerId);
                if (e.type == SDL_FINGERDOWN)
                    app.pointerDown(id, sx, sy);
                else if (e.type == SDL_FINGERMOTION)
                    app.pointerMove(id, sx, sy);
                else {
                    app.pointerUp(id, sx, sy);
                    fingers.release(e.tfinger.fingerId);
                }
                break;
            }
            default:
                break;
            }
            if (app.quitRequested())
                break;
            have = SDL_PollEvent(&e);
        }
        if (app.quitRequested())
            break;
        if (!backTrapSet && app.backTrapped()) {
            // From the main menu's first entry on, the Back key never leaves the app.
            SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
            backTrapSet = true;
        }
        const double now = clock.nowMs();
        app.dropFramesBefore(now - 250.0);
        const long frames = app.advanceTo(now);
        // A still menu is drawn once; the picture is redrawn while it moves
        // by itself or after input and window events.
        const bool screenChanged = app.shell().entries() != entriesDrawn;
        if (!drawnOnce || (frames > 0 && (app.animating() || eventsSinceDraw || screenChanged))) {
            eventsSinceDraw = false;
            entriesDrawn = app.shell().entries();
            int ow, oh;
            SDL_GetRendererOutputSize(renderer, &ow, &oh);
            try {
                stage->draw(ow, oh);
            } catch (const std::exception& e) {
                // A picture that cannot be decoded (found while the intro plays).
                std::fprintf(stderr, "tabuh: %s\n", e.what());
                return 1;
            }
            SDL_RenderPresent(renderer);
            if (!drawnOnce)
                videoBackend->startLoading();  // the video player's libraries load after the first frame
            drawnOnce = true;
        }
    }
    videoOverlay.reset();
    if (audioOut->overruns() > 0)
        std::fprintf(stderr, "tabuh: the audio callback overran its period %llu times in %llu (longest %.2f ms)\n",
                     static_cast<unsigned long long>(audioOut->overruns()),
                     static_cast<unsigned long long>(audioOut->callbacks()), audioOut->maxCallbackUs() / 1000.0);
    stage.reset();
    audioOut.reset();
    assembly.reset();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    TTF_Quit();
    SDL_Quit();
    return 0;
}
