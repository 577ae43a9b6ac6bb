// tabuh-sim: the whole app, headless, on a virtual clock, driven by one
// command per line on standard input and answering each with one line of
// JSON on standard output.

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "app/app_core.h"
#include "backends/headless/fake_video_backend.h"
#include "backends/headless/file_asset_reader.h"
#include "backends/headless/headless_mixer.h"
#include "backends/headless/virtual_clock.h"
#include "sim/shot_writer.h"
#include "sim/sim_driver.h"
#include "video/video_players.h"

#ifdef TABUH_SIM_SHOTS_MODULE
#include "sim/loaded_shot_writer.h"
#endif

int main(int, char**)
{
    std::ios::sync_with_stdio(false);
    std::error_code ec;
    const auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    const std::string folder = (ec ? std::filesystem::path(".") : exe.parent_path()).string();
    const std::string root = folder + "/assets";

    VirtualClock clock;
    HeadlessMixer mixer(clock);  // outlives the core, which may stop sounds as it ends
    FileAssetReader reader(root);
    FakeVideoBackend videoBackend(clock);  // the players outlive the core too
    VideoPlayers videos(videoBackend, clock, root + "/videos");
    std::unique_ptr<AppCore> core;
    try {
        core = std::make_unique<AppCore>(clock, reader);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tabuh-sim: %s\n", e.what());
        return 1;
    }
    core->audio().attach(&mixer);
    core->app().setVideoHost(&videos);
#ifdef TABUH_SIM_SHOTS_MODULE
    LoadedShotWriter shotWriter(folder + "/" TABUH_SIM_SHOTS_MODULE, reader, core->app(), &videos);
    SimDriver driver(*core, &videos, &shotWriter);
#else
    SimDriver driver(*core, &videos, nullptr);  // built without SDL: `shot` answers that there is no renderer
#endif
    for (std::string line; !driver.finished() && std::getline(std::cin, line);)
        std::cout << driver.handle(line) << '\n' << std::flush;
    return 0;
}
