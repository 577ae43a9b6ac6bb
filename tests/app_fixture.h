#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "backends/headless/file_asset_reader.h"
#include "backends/headless/virtual_clock.h"
#include "sim/sound_log.h"

// A whole app on a virtual clock, loaded from the built assets, for tests
// that drive it the way a user would.
struct AppFixture {
    VirtualClock clock;
    FileAssetReader reader{TABUH_ASSET_DIR};
    AppCore core{clock, reader};
    App& app = core.app();
    SoundLog sounds{core.audio()};  // every play and stop, for tests that listen

    // Plays the intro to its end, leaving the main menu shown.
    void finishIntro() { app.runFrames(kIntroFrames); }
    // The current screen's name, or "" during the intro.
    std::string screen() const { return app.shell().current() ? std::string(app.shell().current()->name) : ""; }
    // The Back list's owners in order.
    std::vector<std::string> backList() const
    {
        std::vector<std::string> out;
        for (const auto& a : app.shell().backRegistry().actions())
            out.push_back(a.owner);
        return out;
    }
};
