// From the tap on a lesson to its moving picture, as the app does it: the
// video players over the real, late-loaded libmpv backend (no window; each
// picture is rendered at the player's size in a 1600 x 960 window). One run
// per process, so that "first" is the process's first lesson:
//   tabuh-bench-lessons MODULE VIDEOS warm|cold [DWELL_MS]
// warm: the lessons' section is entered DWELL_MS (default 1000) before the
// tap, as a learner passes the intro and the menu; cold: the tap comes with
// nothing loaded. Prints the first lesson's and a second lesson's time in ms.

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "backends/sdl/deferred_video_backend.h"
#include "backends/sdl/real_clock.h"
#include "video/video_players.h"

namespace {

// Sets up a screen's player and runs frames (every 1 ms) until its picture
// moves: a fresh picture at a position past the start while it plays.
double tapToMovingMs(VideoPlayers& players, VideoBackend& backend, const char* screen)
{
    const auto t0 = std::chrono::steady_clock::now();
    players.setUp(screen);
    const double startS = backend.status().positionS;
    for (int i = 0; i < 20000; ++i) {
        players.frame();
        const VideoFrame f = backend.frame(1120, 630);
        const VideoStatus& s = backend.status();
        if (!s.error.empty()) {
            std::fprintf(stderr, "%s\n", s.error.c_str());
            return -1;
        }
        if (f.fresh && s.loaded && !s.paused && s.positionS > startS + 0.01)
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s MODULE VIDEOS warm|cold [DWELL_MS]\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[3];
    const int dwell = argc > 4 ? std::atoi(argv[4]) : 1000;
    SDL_Init(SDL_INIT_TIMER);
    DeferredVideoBackend backend(argv[1]);
    RealClock clock;
    VideoPlayers players(backend, clock, argv[2]);
    if (mode == "warm") {
        players.screenEntered("VideoIntro");
        std::this_thread::sleep_for(std::chrono::milliseconds(dwell));
    }
    const double first = tapToMovingMs(players, backend, "TamVideo");
    players.leave();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double again = tapToMovingMs(players, backend, "RebanaVideo");
    players.leave();
    std::printf("first %.0f ms, repeated %.0f ms\n", first, again);
    return first < 0 || again < 0;
}
