// How well a learner hears their own stroke: every level played perfectly
// on the virtual clock, each catch's stroke set against the backing song in
// the 250 ms after the catch (the energy of the stroke's first 250 ms over
// that of the rest of the mix in that stretch, as the headless mixer
// renders it: the song under the duck a catch starts, and any earlier
// stroke still ringing), and where the
// catch falls against the song's step grid. One line per level, then each
// tier's worst.
//   tabuh-catch-audibility
// Figures in bench/README.md.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "audio/mixer.h"
#include "backends/headless/file_asset_reader.h"
#include "backends/headless/headless_mixer.h"
#include "backends/headless/virtual_clock.h"
#include "game/catch_level.h"
#include "game/game.h"
#include "game/level_tables.h"
#include "sim/autoplayer.h"
#include "sim/sound_log.h"
#include "song_table.h"

namespace {

constexpr double kWindowMs = 250;

const SongDef* songNamed(std::string_view name)
{
    for (const SongDef& s : SongTable::all())
        if (name == s.name)
            return &s;
    return nullptr;
}

struct Figures {
    int catches = 0;
    double worstDb = 1e9, medianDb = 0;
    double meanOffsetMs = 0, worstOffsetMs = 0;
};

Figures measure(const LevelDefinition& def)
{
    VirtualClock clock;
    FileAssetReader reader{TABUH_ASSET_DIR};
    AppCore core{clock, reader};
    HeadlessMixer mixer{clock};
    core.audio().attach(&mixer);
    App& app = core.app();
    SoundLog log(core.audio());
    app.runFrames(153);
    mixer.startRecording();
    app.showScreen(def.id);
    const CatchLevel& level = *core.game().levels().at(0);
    const double songStart = level.createdMs();
    Autoplayer(app, level).playOut(songStart + 60000);
    app.advanceTo(clock.nowMs() + 300);
    mixer.catchUp();
    const std::vector<float>& mix = mixer.recorded();

    const SongDef* song = songNamed(def.song);
    const long window = long(kWindowMs * SoundData::kRate / 1000);
    std::vector<SoundLog::Event> catches;
    for (const auto& e : log.take())
        if (e.op == "play" && e.name != def.song)
            catches.push_back(e);
    Figures out;
    std::vector<double> dbs;
    double offsetSum = 0;
    for (std::size_t k = 0; k < catches.size(); ++k) {
        const auto& e = catches[k];
        const double at = e.t - songStart;
        // Where the catch falls against the song's steps, -half a step .. +half a step.
        double off = std::fmod(at - song->startMs, song->stepMs);
        if (off < 0)
            off += song->stepMs;
        if (off > song->stepMs / 2)
            off -= song->stepMs;
        offsetSum += off;
        if (std::abs(off) > std::abs(out.worstOffsetMs))
            out.worstOffsetMs = off;
        if (k + 1 == catches.size() && level.state() == CatchLevel::State::Won)
            continue;  // the winning catch: the win stops its stroke with every sound
        // The stroke against the rest of the mix: the backing as heard, and any earlier stroke still ringing.
        const SoundData& stroke = core.assets().newSound(e.name).data();
        const long from = long(HeadlessMixer::frameAt(e.t) - mixer.recordingStartFrame());
        double own = 0, rest = 0;
        for (long f = 0; f < window && (from + f) * 2 + 1 < long(mix.size()); ++f)
            for (int c = 0; c < 2; ++c) {
                const double x = f < long(stroke.frames()) ? stroke.sample(std::size_t(f)) : 0.0;
                const double r = mix[std::size_t((from + f) * 2 + c)] - x;
                own += x * x;
                rest += r * r;
            }
        dbs.push_back(10 * std::log10(own / std::max(rest, 1e-12)));
    }
    core.audio().attach(nullptr);
    out.catches = int(catches.size());
    if (!dbs.empty()) {
        std::sort(dbs.begin(), dbs.end());
        out.worstDb = dbs.front();
        out.medianDb = dbs[dbs.size() / 2];
        out.meanOffsetMs = offsetSum / double(catches.size());
    }
    return out;
}

}  // namespace

int main()
{
    std::printf("%-20s %7s %12s %12s %14s %14s\n", "level", "catches", "worst dB", "median dB", "mean offset",
        "worst offset");
    std::map<std::string, std::pair<std::string, double>> worstByTier;
    for (const LevelDefinition& def : allLevels()) {
        const Figures f = measure(def);
        std::printf("%-20s %7d %12.1f %12.1f %11.0f ms %11.0f ms\n", std::string(def.id).c_str(), f.catches, f.worstDb,
            f.medianDb, f.meanOffsetMs, f.worstOffsetMs);
        const std::string tier(def.song);
        auto it = worstByTier.find(tier);
        if (it == worstByTier.end() || f.worstDb < it->second.second)
            worstByTier[tier] = {std::string(def.id), f.worstDb};
    }
    for (const auto& [song, worst] : worstByTier)
        std::printf("song %-8s worst: %s at %.1f dB\n", song.c_str(), worst.first.c_str(), worst.second);
    return 0;
}
