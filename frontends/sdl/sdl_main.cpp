// The app on a device or a desktop: the platform-independent App with
// SDL's window, input, audio device and event loop around it.

#include <SDL.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/app_core.h"
#include "audio/mixer.h"
#include "backends/sdl/deferred_video_backend.h"
#include "backends/sdl/real_clock.h"
#include "backends/sdl/sdl_asset_reader.h"
#include "backends/sdl/sdl_microphone.h"
#include "backends/sdl/sdl_platform.h"
#include "frontends/sdl/command_line.h"
#include "frontends/sdl/display_check.h"
#include "frontends/sdl/frame_loop.h"
#include "frontends/sdl/install_layout.h"
#include "frontends/sdl/stage_renderer.h"
#include "video/video_players.h"

// Where an installed app's assets and video module lie, relative to its folder.
#ifndef TABUH_INSTALL_DATA_REL
#define TABUH_INSTALL_DATA_REL "../share/tabuh"
#endif
#ifndef TABUH_INSTALL_MODULE_REL
#define TABUH_INSTALL_MODULE_REL "../lib/tabuh/libtabuh-video.so"
#endif

namespace {

std::string executableFolder()
{
    char* base = SDL_GetBasePath();
    const std::string dir = base ? base : "./";
    SDL_free(base);
    return dir;
}

// Runs the app to its end. Everything is owned here, in the order it is
// torn down (last declared, first gone), on a normal end and on an error
// alike: what draws, then the core, then SDL (audio device first), then
// the video players and what outlives them.
void runApp()
{
    const InstallLayout layout =
        InstallLayout::find(executableFolder(), TABUH_INSTALL_DATA_REL, TABUH_INSTALL_MODULE_REL);
    SdlAssetReader reader(layout.assetRoot());
    // The intro's pictures need no renderer to be decoded: they start now,
    // at the scale a desktop window usually has (a window of another size
    // has them decoded again at its own).
    constexpr double kExpectedScale = 2.0;
    std::unique_ptr<PictureDecoder> early = StageRenderer::startDecoding(reader, kExpectedScale);
    Mixer mixer;  // outlives the audio device and the core
    RealClock clock;
    SdlMicrophone microphone;  // opened only when the learner turns play along on; outlives the core
    DeferredVideoBackend videoBackend(layout.modulePath());  // the players outlive the core too
    VideoPlayers videos(videoBackend, clock, layout.assetRoot() + "videos");
    // The assets load on a thread of their own while SDL starts and opens
    // the audio device and the window: start-up pays for the longer of the
    // two, not their sum. The load reads files only, which needs nothing
    // SDL_Init starts (on an error the future waits for it after SDL went).
    auto loading = std::async(std::launch::async, [&] { return std::make_unique<AppCore>(clock, reader); });
    SdlPlatform sdl;
    sdl.openAudio(mixer);
    sdl.openWindow();
    sdl.setWindowIcon(reader.read("icons/tabuh-128.png"));
    // While the assets still load, the window's pixels are cleared once (not
    // shown): their first touch costs a few ms of page faults, which the
    // first frame then does not pay.
    if (loading.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        SDL_SetRenderDrawColor(sdl.renderer(), 0, 0, 0, 255);
        SDL_RenderClear(sdl.renderer());
        SDL_RenderFlush(sdl.renderer());
    }

    const std::unique_ptr<AppCore> core = loading.get();
    App& app = core->app();
    core->audio().attach(&mixer);
    app.setVideoHost(&videos);
    app.setMicrophone(&microphone);

    StageRenderer stage(sdl.renderer(), reader, app);
    int w = 0, h = 0;
    stage.adopt(std::move(early), kExpectedScale);
    stage.setVideoPlayers(&videos);

    // A window shown again, uncovered or resized has lost its picture,
    // though the stage did not change: it is drawn again.
    std::atomic<bool> lost{false};
    const SDL_EventFilter noteLoss = [](void* flag, SDL_Event* e) {
        if (e->type == SDL_WINDOWEVENT && e->window.event != SDL_WINDOWEVENT_MOVED)
            static_cast<std::atomic<bool>*>(flag)->store(true);
        return 0;
    };
    SDL_AddEventWatch(noteLoss, &lost);
    struct Unwatch {
        SDL_EventFilter f;
        void* flag;
        ~Unwatch() { SDL_DelEventWatch(f, flag); }
    } unwatch{noteLoss, &lost};

    FrameLoop loop(app, InputTranslator(!SdlPlatform::kMobile));
    FrameLoop::Display display;
    display.pointerMapping = [&] { return sdl.pointerMapping(); };
    display.show = [&] {
        sdl.outputSize(w, h);
        // Only a stage that changed is drawn and presented (only its changed parts, where the
        // renderer keeps its pixels); throws on a picture that cannot be decoded.
        if (stage.drawIfChanged(w, h, lost.exchange(false)))
            stage.present();
    };
    // The video player's libraries load when the lessons come near (the
    // players warm the backend), never at start-up.
    display.eachTurn = [&] { sdl.keepAudioUp(); };
    loop.run(display);
}

}  // namespace

int main(int argc, char** argv)
{
#if defined(__GLIBC__)
    // Blocks of a screen's picture's size (a background's pixels and its
    // texture, several MB) are mapped on their own and go back to the system
    // when freed. Left to itself the C library raises this bound to the
    // largest block freed so far (a stage-sized picture, up to tens of MB),
    // after which such blocks come from the heaps, which keep what they once
    // held: the peak memory grew with every screen's pictures. Smaller
    // blocks (a frame's scratch copies) stay on the heaps, where reusing
    // them costs no page faults.
    mallopt(M_MMAP_THRESHOLD, 2 * 1024 * 1024);
#endif
    // The command line and the display are settled before SDL starts.
    const CommandLine args = CommandLine::parse(argc, argv);
    switch (args.action()) {
    case CommandLine::Action::Version:
        std::fputs(CommandLine::versionText().c_str(), stdout);
        return 0;
    case CommandLine::Action::Help:
        std::fputs(CommandLine::helpText().c_str(), stdout);
        return 0;
    case CommandLine::Action::Error:
        std::fprintf(stderr, "tabuh: %s\n", args.error().c_str());
        return 2;
    case CommandLine::Action::Run:
        break;
    }
    const auto env = [](const char* name) -> const char* { return std::getenv(name); };
    if (const std::string why = DisplayCheck::missing(env); !why.empty()) {
        std::fprintf(stderr, "tabuh: %s\n", why.c_str());
        return 1;
    }
    try {
        runApp();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tabuh: %s\n", e.what());
        return 1;
    }
    return 0;
}
