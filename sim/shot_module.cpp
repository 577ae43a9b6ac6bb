// The driver's renderer as a loadable module: SDL and the libraries it
// pulls in are loaded only when a `shot` is first asked for, so the driver
// starts without them. The module takes the core's code from the driver
// itself (which exports it), so both share one copy of every table.

#include <cstdio>
#include <exception>
#include <memory>

#include "frontends/sdl/offscreen_shot.h"
#include "sim/shot_writer.h"

namespace {

// The shots of one app, drawn by the app's own renderer offscreen.
class ModuleShotWriter : public ShotWriter {
public:
    ModuleShotWriter(const AssetReader& reader, const App& app, const VideoPlayers* videos) : shot_(reader, app)
    {
        shot_.setVideoPlayers(videos);
    }
    std::string writeShot(const std::string& path, int scale) override { return shot_.write(path, scale); }

private:
    OffscreenShot shot_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) ShotWriter* tabuhCreateShotWriter(const AssetReader* reader,
    const App* app, const VideoPlayers* videos, char* error, std::size_t size)
{
    try {
        return new ModuleShotWriter(*reader, *app, videos);
    } catch (const std::exception& e) {
        std::snprintf(error, size, "%s", e.what());
        return nullptr;
    }
}
