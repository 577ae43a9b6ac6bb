#pragma once

#include <functional>

#include "assets/asset_catalogue.h"
#include "audio/audio.h"
#include "platform/clock.h"
#include "services/scheduler.h"
#include "services/stage.h"

// What a running level reaches, and all it reaches: the app's clock and
// timers, its sound service, the asset catalogue its pictures and sounds
// come from, the stage it is shown on, and where the pointer is across the
// stage. The app hands these to the game; tests can hand fakes.
struct LevelServices {
    const Clock& clock;
    Scheduler& scheduler;
    Audio& audio;
    const AssetCatalogue& assets;
    Stage& stage;
    std::function<double()> readPointerX;  // the pointer's x in stage units, read once per pass
};
