// tabuh-look-shots: pictures of the app for reviewing its looks, beyond
// what the test driver shows. It reads the driver's commands (and answers
// them as the driver does) and a few of its own:
//   press ROLE          a finger goes down on the button and stays down
//   hover ROLE          the mouse moves over the button
//   playto WHAT N PLAN  plays the running level with the autoplayer until
//                       its N-th catch (WHAT catch), N-th miss (miss) or
//                       its end (end, N ignored); PLAN: which notes to
//                       catch, as "C12 M1 C30" (twelve caught, one missed,
//                       thirty caught, the rest caught)
//   shotat PATH W H     the stage painted into an output of W x H pixels
//                       (letterboxed as a screen of that shape shows it)
// Each of its own commands is answered {"ok":true} or with the error.

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "backends/headless/fake_video_backend.h"
#include "backends/headless/file_asset_reader.h"
#include "backends/headless/headless_mixer.h"
#include "backends/headless/virtual_clock.h"
#include "backends/sdl/sdl_painter.h"
#include "frontends/sdl/offscreen_shot.h"
#include "looks/scene_builder.h"
#include "sim/autoplayer.h"
#include "sim/offscreen_shot_writer.h"
#include "sim/sim_driver.h"
#include "video/video_players.h"

namespace {

std::string answer(const std::string& error = {})
{
    nlohmann::json a;
    a["ok"] = error.empty();
    if (!error.empty())
        a["error"] = error;
    return a.dump();
}

// A plan of "C12 M1 C30": which notes, by chart index, to catch; later notes are caught.
Autoplayer::Plan readPlan(const std::string& text)
{
    std::vector<bool> catches;
    std::istringstream in(text);
    for (std::string w; in >> w;) {
        if (w.size() < 2 || (w[0] != 'C' && w[0] != 'M'))
            throw std::invalid_argument("a plan word is C or M and a count, not " + w);
        catches.insert(catches.end(), std::size_t(std::stoi(w.substr(1))), w[0] == 'C');
    }
    return [catches](int n) { return n >= int(catches.size()) || catches[std::size_t(n)]; };
}

class LookShots {
public:
    LookShots(AppCore& core, VideoPlayers& videos, const AssetReader& reader)
        : core_(core), videos_(videos), reader_(reader)
    {
    }

    // Handles one of the tool's own commands; nullopt for a driver's command.
    std::optional<std::string> handle(const std::string& line)
    {
        std::istringstream in(line);
        std::string word;
        in >> word;
        std::string rest;
        std::getline(in >> std::ws, rest);
        try {
            if (word == "press" || word == "hover") {
                const auto r = core_.app().buttonRect(rest);
                if (!r)
                    return answer("no button " + rest + " on this screen");
                if (word == "press")
                    core_.app().pointerDown(9, r->x + r->w / 2, r->y + r->h / 2);
                else
                    core_.app().pointerMove(0, r->x + r->w / 2, r->y + r->h / 2);
                return answer();
            }
            if (word == "playto")
                return playTo(rest);
            if (word == "shotat")
                return shotAt(rest);
        } catch (const std::exception& e) {
            return answer(e.what());
        }
        return std::nullopt;
    }

private:
    std::string playTo(const std::string& args)
    {
        std::istringstream in(args);
        std::string what, plan;
        int n = 0;
        in >> what >> n;
        std::getline(in >> std::ws, plan);
        if (core_.game().levels().empty())
            return answer("no level is running");
        const CatchLevel& level = *core_.game().levels().back();
        Autoplayer player(core_.app(), level, readPlan(plan));
        auto done = [&] {
            const auto& fb = level.feedback();
            return level.state() != CatchLevel::State::Playing || (what == "catch" && fb.catches >= n) ||
                   (what == "miss" && fb.misses >= n);
        };
        if (what != "catch" && what != "miss" && what != "end")
            return answer("playto takes catch, miss or end, not " + what);
        for (int i = 0; i < 60 * 120 && !done(); ++i) {
            player.steer();
            core_.app().runFrames(1);
        }
        return answer(done() ? "" : "the level did not get there in two minutes");
    }

    std::string shotAt(const std::string& args)
    {
        std::istringstream in(args);
        std::string path;
        int w = 0, h = 0;
        in >> path >> w >> h;
        if (path.empty() || w < 100 || h < 100 || w > 4000 || h > 4000)
            return answer("shotat PATH W H, W and H 100 to 4000");
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        std::string error = renderer ? "" : std::string("cannot paint offscreen: ") + SDL_GetError();
        if (renderer) {
            SdlPainter painter(renderer, reader_, core_.assets());
            painter.preload(Viewport::fit(w, h).scale, {});
            painter.preloadAll();
            painter.paint(SceneBuilder::build(core_.app(), &videos_), w, h);
            SDL_RenderPresent(renderer);
            if (IMG_SavePNG(surface, path.c_str()) != 0)
                error = "cannot write " + path + ": " + IMG_GetError();
            SDL_DestroyRenderer(renderer);
        }
        if (surface)
            SDL_FreeSurface(surface);
        return answer(error);
    }

    AppCore& core_;
    VideoPlayers& videos_;
    const AssetReader& reader_;
};

}  // namespace

int main(int, char**)
{
    std::ios::sync_with_stdio(false);
    std::error_code ec;
    const auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    const std::string root = (ec ? std::filesystem::path(".") : exe.parent_path()).string() + "/assets";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "tabuh-look-shots: cannot start SDL video: %s\n", SDL_GetError());
        return 1;
    }
    VirtualClock clock;
    HeadlessMixer mixer(clock);
    FileAssetReader reader(root);
    FakeVideoBackend videoBackend(clock);
    VideoPlayers videos(videoBackend, clock, root + "/videos");
    std::unique_ptr<AppCore> core;
    try {
        core = std::make_unique<AppCore>(clock, reader);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tabuh-look-shots: %s\n", e.what());
        return 1;
    }
    core->audio().attach(&mixer);
    core->app().setVideoHost(&videos);
    OffscreenShot shots(reader, core->app());
    shots.setVideoPlayers(&videos);
    OffscreenShotWriter shotWriter(shots);
    SimDriver driver(*core, &videos, &shotWriter);
    LookShots own(*core, videos, reader);
    for (std::string line; !driver.finished() && std::getline(std::cin, line);) {
        const auto mine = own.handle(line);
        std::cout << (mine ? *mine : driver.handle(line)) << '\n' << std::flush;
    }
    return 0;
}
