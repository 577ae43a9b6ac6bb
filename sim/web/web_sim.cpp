// The test driver's web build: the same assembly as the desktop driver (the
// app on a virtual clock, the headless mixer, the fake video backend) in a
// WebAssembly module that a page hosts. The page writes the asset folder
// into the module's file system, starts the driver, and hands it one
// command line at a time; each answer is the driver's one line of JSON.

#include <emscripten/emscripten.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "app/app_core.h"
#include "platform/headless/fake_video_backend.h"
#include "platform/headless/file_asset_reader.h"
#include "platform/headless/headless_mixer.h"
#include "platform/headless/virtual_clock.h"
#include "sim/sim_driver.h"
#include "video/video_players.h"

namespace {

// Everything one driver run owns, in the desktop driver's order of
// construction: the mixer and the players outlive the core.
struct WebSim {
    explicit WebSim(const std::string& root)
        : mixer(clock), reader(root), videoBackend(clock), videos(videoBackend, clock, root + "/videos"),
          core(std::make_unique<AppCore>(clock, reader))
    {
        core->audio().attach(&mixer);
        core->app().setVideoHost(&videos);
        driver = std::make_unique<SimDriver>(*core, &videos, nullptr);  // no painter: `shot` is refused
    }

    VirtualClock clock;
    HeadlessMixer mixer;
    FileAssetReader reader;
    FakeVideoBackend videoBackend;
    VideoPlayers videos;
    std::unique_ptr<AppCore> core;
    std::unique_ptr<SimDriver> driver;
};

std::unique_ptr<WebSim> sim;
std::string lastAnswer;

}  // namespace

extern "C" {

// Loads the assets under ROOT and starts the app at time 0; returns "" or why it could not.
EMSCRIPTEN_KEEPALIVE const char* tabuh_sim_start(const char* root)
{
    try {
        sim = std::make_unique<WebSim>(root);
        lastAnswer.clear();
    } catch (const std::exception& e) {
        lastAnswer = e.what();
    }
    return lastAnswer.c_str();
}

// Handles one command line of LEN bytes (any bytes, no newline); returns its answer, valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* tabuh_sim_handle(const std::uint8_t* line, int len)
{
    lastAnswer = sim->driver->handle(std::string(reinterpret_cast<const char*>(line), std::size_t(len)));
    return lastAnswer.c_str();
}

// Whether the driver was told to quit.
EMSCRIPTEN_KEEPALIVE int tabuh_sim_finished() { return sim->driver->finished() ? 1 : 0; }

}  // extern "C"
