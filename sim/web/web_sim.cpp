// The test driver's web build: the same assembly as the desktop driver (the
// app on a virtual clock, the headless mixer, the fake video backend) in a
// WebAssembly module that a page hosts. The page writes the asset folder
// into the module's file system, starts the driver, and hands it one
// command line at a time; each answer is the driver's one line of JSON.
// Shots are the stage's draw list painted by the browser's painter on the
// page's canvas (in a build that has that painter; otherwise refused).

#include <emscripten/emscripten.h>

#include <cstdint>
#include <exception>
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

#if TABUH_WEB_SIM_PAINTER
#include <cmath>
#include <cstdlib>
#include <variant>

#include "draw/draw_list_codec.h"
#include "looks/scene_builder.h"

// Has the page paint an encoded draw list at SCALE, over the video's
// picture if one is given (BGRX rows), and keep the PNG for PATH; returns
// a malloc'd error text, empty on success.
// clang-format off
EM_JS(char*, tabuh_page_paint_shot, (const char* path, int scale, const std::uint8_t* list, int len,
                                     const std::uint8_t* video, int videoW, int videoH, int videoStride), {
    let err = "";
    try {
        const bytes = HEAPU8.slice(list, list + len);
        let frame = null;
        if (video) {
            const rgba = new Uint8ClampedArray(videoW * videoH * 4);
            for (let y = 0; y < videoH; ++y) {
                for (let x = 0; x < videoW; ++x) {
                    const s = video + y * videoStride + x * 4, d = (y * videoW + x) * 4;
                    rgba[d] = HEAPU8[s + 2];
                    rgba[d + 1] = HEAPU8[s + 1];
                    rgba[d + 2] = HEAPU8[s];
                    rgba[d + 3] = 255;
                }
            }
            frame = new ImageData(rgba, videoW, videoH);
        }
        err = window.tabuhSim.paintShot(UTF8ToString(path), scale, bytes, frame);
    } catch (e) {
        err = "cannot paint the shot: " + (e && e.message ? e.message : e);
    }
    const n = lengthBytesUTF8(err) + 1;
    const out = _malloc(n);
    stringToUTF8(err, out, n);
    return out;
});
// clang-format on
#endif

namespace {

#if TABUH_WEB_SIM_PAINTER
// The driver's shots: the stage's draw list, as the desktop's shot draws
// it, painted by the page; the video's picture comes from the fake backend
// at the size the desktop's painter asks it for.
class PageShotWriter : public ShotWriter {
public:
    PageShotWriter(const App& app, const VideoPlayers& videos, VideoBackend& backend)
        : app_(app), videos_(videos), backend_(backend)
    {
    }
    std::string writeShot(const std::string& path, int scale) override
    {
        std::vector<std::uint8_t> bytes;
        VideoFrame frame;
        try {
            const DrawList list = SceneBuilder::build(app_, &videos_);
            bytes = encodeDrawList(list);
            for (const auto& item : list.items())
                if (const auto* v = std::get_if<VideoItem>(&item))
                    frame = backend_.frame(int(std::lround(v->box.w * scale)), int(std::lround(v->box.h * scale)));
        } catch (const std::exception& e) {
            return e.what();
        }
        char* err = tabuh_page_paint_shot(path.c_str(), scale, bytes.data(), int(bytes.size()), frame.pixels,
            frame.width, frame.height, int(frame.stride));
        std::string out = err ? err : "cannot paint the shot";
        std::free(err);
        return out;
    }

private:
    const App& app_;
    const VideoPlayers& videos_;
    VideoBackend& backend_;
};
#endif

// Everything one driver run owns, in the desktop driver's order of
// construction: the mixer and the players outlive the core.
struct WebSim {
    explicit WebSim(const std::string& root)
        : mixer(clock),
          reader(root),
          videoBackend(clock),
          videos(videoBackend, clock, root + "/videos"),
          core(std::make_unique<AppCore>(clock, reader))
    {
        core->audio().attach(&mixer);
        core->app().setVideoHost(&videos);
#if TABUH_WEB_SIM_PAINTER
        shots = std::make_unique<PageShotWriter>(core->app(), videos, videoBackend);
#endif
        driver = std::make_unique<SimDriver>(*core, &videos, shots.get());  // shots null: `shot` is refused
    }

    VirtualClock clock;
    HeadlessMixer mixer;
    FileAssetReader reader;
    FakeVideoBackend videoBackend;
    VideoPlayers videos;
    std::unique_ptr<AppCore> core;
    std::unique_ptr<ShotWriter> shots;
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

// Whether this build paints shots.
EMSCRIPTEN_KEEPALIVE int tabuh_sim_paints() { return TABUH_WEB_SIM_PAINTER ? 1 : 0; }

// How many pixels per stage unit the shipped picture NAME has.
EMSCRIPTEN_KEEPALIVE int tabuh_sim_raster_scale(const char* name) { return AssetCatalogue::rasterScale(name); }

// The most pixels per stage unit the pictures are drawn at.
EMSCRIPTEN_KEEPALIVE int tabuh_sim_picture_scale() { return AssetCatalogue::kPictureScale; }

}  // extern "C"
