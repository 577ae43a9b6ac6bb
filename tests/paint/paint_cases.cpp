// tabuh-paint-cases OUTDIR SCALE: drives the whole app headless on the
// virtual clock (as the test driver does) to a set of screens and writes,
// for each, what a second painter needs to paint the same stage and what
// the desktop painter made of it:
//   NAME.bin        the encoded draw list
//   NAME.png        the desktop painter's shot at the scale
//   NAME-video.png  the video's picture at the video item's pixel size (when there is one)
//   NAME-missing.bin, NAME-moved.bin  the list with its largest clear text left out,
//                   and with its last picture moved 6 units right: what a
//                   comparison of the two painters must tell apart
//   NAME-restyled.bin  (when the list begins with a keyed part) its last
//                   picture in that part moved 4 units right and a magenta square
//                   added at its end, the key the same: a painter that keeps
//                   the part paints the first look
//   NAME-letterboxed.png  (for a few) the desktop painter's picture of the list in
//                   an output of another shape, the bars beside the stage filled
// and cases.txt with one NAME a line, letterboxed.txt with one "NAME EXTRAW
// EXTRAH" a line (the pixels the letterboxed output has beyond the stage's size).

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "app/app_core.h"
#include "backends/headless/fake_video_backend.h"
#include "backends/headless/file_asset_reader.h"
#include "backends/headless/headless_mixer.h"
#include "backends/headless/virtual_clock.h"
#include "backends/sdl/sdl_painter.h"
#include "backends/sdl/viewport.h"
#include "draw/draw_list_codec.h"
#include "frontends/sdl/offscreen_shot.h"
#include "looks/scene_builder.h"
#include "sim/offscreen_shot_writer.h"
#include "sim/sim_driver.h"
#include "video/video_players.h"

namespace {

struct Case {
    const char* name;
    std::vector<const char*> commands;  // the driver's, from the app's start
};

// The screens painted: every item kind, pictures faded and whole, texts
// wrapped, centred, right-aligned and set to fit, the keyed layer and what
// is drawn afresh above it.
const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        {"intro-early", {"frames 20"}},
        {"intro-late", {"frames 120"}},
        {"menu", {"frames 153", "advance 100"}},
        {"ensembles", {"frames 153", "tap ensembles"}},
        {"pads", {"frames 153", "tap ensembles", "tap next", "tap page A", "tap Rebana"}},
        {"pad-struck",
            {"frames 153", "tap ensembles", "tap next", "tap page A", "tap Rebana", "tap Rebana_tak", "advance 30"}},
        {"info", {"frames 153", "tap info", "tap page 1"}},
        {"level", {"frames 153", "tap game", "tap Easy", "tap Icik", "pointer 300", "frames 90"}},
        {"level-lost", {"frames 153", "tap game", "tap Easy", "tap Icik", "pointer 300", "frames 400"}},
        {"video-bar",
            {"frames 153", "tap videos", "tap next", "tap Rebana", "advance 500", "key Space", "advance 500"}},
        {"exit", {"frames 153", "tap exit"}},
    };
    return all;
}

// Outputs of other shapes than the stage's, for a few cases: a phone's and
// a tablet's bars, and a stage set half a pixel aside.
struct Letterbox {
    const char* name;
    int extraW, extraH;  // at scale 1; the phone's and tablet's grow with the scale
    bool scaled;
};
const Letterbox kLetterboxes[] = {{"menu", 230, 0, true}, {"level", 0, 75, true}, {"pads", 3, 0, false}};

// Paints the list with the desktop's painter into an output of w x h pixels and writes it as a PNG.
bool writeLetterboxed(const std::filesystem::path& path, const DrawList& list, const AssetReader& reader,
    const AppCore& core, int scale, int w, int h)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    bool ok = renderer != nullptr;
    if (ok) {
        SdlPainter painter(renderer, reader, core.assets());
        painter.preload(scale, {});
        painter.preloadAll();
        painter.paint(list, w, h);
        SDL_RenderPresent(renderer);
        ok = IMG_SavePNG(surface, path.c_str()) == 0;
    }
    if (renderer)
        SDL_DestroyRenderer(renderer);
    if (surface)
        SDL_FreeSurface(surface);
    return ok;
}

// The first video item's box, if the list has one.
const VideoItem* videoOf(const DrawList& list)
{
    for (const auto& item : list.items())
        if (const auto* v = std::get_if<VideoItem>(&item))
            return v;
    return nullptr;
}

void write(const std::filesystem::path& path, const DrawList& list)
{
    const auto bytes = encodeDrawList(list);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The list with its item of a kind that scores highest left out (leave) or changed (edit).
template <typename T, typename Score, typename Edit>
DrawList withOne(const DrawList& list, bool leave, Score score, Edit edit)
{
    std::size_t last = list.items().size();
    double best = -1;
    for (std::size_t i = 0; i < list.items().size(); ++i)
        if (const auto* item = std::get_if<T>(&list.items()[i]); item && score(*item, i) >= best) {
            best = score(*item, i);
            last = i;
        }
    DrawList out;
    for (std::size_t i = 0; i < list.items().size(); ++i) {
        DrawItem item = list.items()[i];
        if (i == last) {
            if (leave)
                continue;
            edit(std::get<T>(item));
        }
        out.append(std::move(item));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tabuh-paint-cases OUTDIR SCALE\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    const int scale = std::atoi(argv[2]);
    if (scale < 1 || scale > 4) {
        std::fprintf(stderr, "tabuh-paint-cases: SCALE is 1 to 4, not %s\n", argv[2]);
        return 2;
    }
    std::filesystem::create_directories(out);
    const std::string root = TABUH_ASSET_DIR;
    std::ofstream index(out / "cases.txt");
    std::ofstream letterboxed(out / "letterboxed.txt");
    for (const Case& c : cases()) {
        VirtualClock clock;
        HeadlessMixer mixer(clock);
        FileAssetReader reader(root);
        FakeVideoBackend videoBackend(clock);
        VideoPlayers videos(videoBackend, clock, root + "/videos");
        AppCore core(clock, reader);
        core.audio().attach(&mixer);
        core.app().setVideoHost(&videos);
        OffscreenShot shots(reader, core.app());
        shots.setVideoPlayers(&videos);
        OffscreenShotWriter shotWriter(shots);
        SimDriver driver(core, &videos, &shotWriter);
        for (const char* command : c.commands) {
            const auto answer = nlohmann::json::parse(driver.handle(command));
            if (!answer.value("ok", false)) {
                std::fprintf(stderr, "tabuh-paint-cases: %s: \"%s\" failed: %s\n", c.name, command,
                    answer.dump().c_str());
                return 1;
            }
        }
        const std::string name = c.name;
        const auto shot = nlohmann::json::parse(
            driver.handle("shot " + (out / (name + ".png")).string() + " " + std::to_string(scale)));
        if (!shot.value("ok", false)) {
            std::fprintf(stderr, "tabuh-paint-cases: %s: the shot failed: %s\n", c.name, shot.dump().c_str());
            return 1;
        }
        const DrawList list = SceneBuilder::build(core.app(), &videos);
        write(out / (name + ".bin"), list);
        // The largest text that shows clearly (the intro fades its texts in).
        const auto clearText = [](const TextItem& t, std::size_t) {
            return t.colour.a >= 128 ? t.box.w * t.box.h : -2.0;
        };
        const DrawList missing = withOne<TextItem>(list, true, clearText, [](TextItem&) {});
        if (missing.items().size() < list.items().size())
            write(out / (name + "-missing.bin"), missing);
        write(out / (name + "-moved.bin"), withOne<PictureItem>(
                                               list, false, [](const PictureItem&, std::size_t i) { return double(i); },
                                               [](PictureItem& p) { p.box.x += 6; }));
        if (const VideoItem* v = videoOf(list)) {
            // The picture the desktop painter was given for the video item, at the same size.
            const Viewport vp = Viewport::fit(int(kStageWidth) * scale, int(kStageHeight) * scale);
            const SDL_FRect dst = vp.toPixels(v->box);
            const VideoFrame f = videoBackend.frame(int(std::lround(dst.w)), int(std::lround(dst.h)));
            if (f.pixels) {
                SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(f.pixels), f.width,
                    f.height, 32, int(f.stride), SDL_PIXELFORMAT_XRGB8888);
                SDL_Surface* opaque = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0) : nullptr;
                if (!opaque || IMG_SavePNG(opaque, (out / (name + "-video.png")).c_str()) != 0) {
                    std::fprintf(stderr, "tabuh-paint-cases: %s: cannot write the video's picture: %s\n", c.name,
                        SDL_GetError());
                    return 1;
                }
                SDL_FreeSurface(opaque);
                SDL_FreeSurface(s);
            }
        }
        const auto* begin = list.items().empty() ? nullptr : std::get_if<LayerBegin>(&list.items().front());
        if (begin && !begin->key.empty()) {
            std::size_t last = 0;
            for (std::size_t i = 0; i < list.items().size() && !std::holds_alternative<LayerEnd>(list.items()[i]); ++i)
                if (std::holds_alternative<PictureItem>(list.items()[i]))
                    last = i;
            // Its last picture moved, and a square in a colour no screen
            // has at the part's end: a change that shows whatever the
            // pictures look like (a smooth ground moved looks the same).
            DrawList restyled;
            for (std::size_t i = 0; i < list.items().size(); ++i) {
                DrawItem item = list.items()[i];
                if (i == last && last > 0)
                    std::get<PictureItem>(item).box.x += 4;
                if (std::holds_alternative<LayerEnd>(item))
                    restyled.fill({8, 8, 40, 40}, 0, Rgba{255, 0, 255, 255});
                restyled.append(std::move(item));
            }
            write(out / (name + "-restyled.bin"), restyled);
        }
        for (const Letterbox& l : kLetterboxes) {
            if (name != l.name)
                continue;
            const int extraW = l.extraW * (l.scaled ? scale : 1),
                      extraH = l.extraH * (l.scaled ? scale : 1) + (l.extraH ? 1 : 0);
            const int w = int(kStageWidth) * scale + extraW, h = int(kStageHeight) * scale + extraH;
            if (!writeLetterboxed(out / (name + "-letterboxed.png"), list, reader, core, scale, w, h)) {
                std::fprintf(stderr, "tabuh-paint-cases: %s: cannot paint it letterboxed: %s\n", c.name,
                    SDL_GetError());
                return 1;
            }
            letterboxed << name << ' ' << extraW << ' ' << extraH << '\n';
        }
        index << name << '\n';
    }
    return 0;
}
