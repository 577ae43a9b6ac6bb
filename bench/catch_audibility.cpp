// How well a learner hears their own stroke: every level played perfectly
// on the virtual clock, each catch's stroke set against the backing song in
// the 250 ms after the catch (the energy of the stroke's first 250 ms over
// the song's in that stretch, both as they reach the mix), and where the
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
#include "backends/headless/file_asset_reader.h"
#include "backends/headless/virtual_clock.h"
#include "game/catch_level.h"
#include "game/game.h"
#include "game/level_tables.h"
#include "sim/autoplayer.h"
#include "sim/sound_log.h"
#include "song_table.h"

namespace {

constexpr double kWindowMs = 250;

// The mean power per channel of a sound's frames [from, from + n).
double power(const SoundData& s, long from, long n)
{
    double sum = 0;
    const long frames = long(s.frames());
    for (long f = std::max(0L, from); f < std::min(frames, from + n); ++f)
        for (int c = 0; c < s.channels; ++c) {
            const double v = s.sample(std::size_t(f) * std::size_t(s.channels) + std::size_t(c));
            sum += v * v;
        }
    const long counted = n * s.channels;
    return counted > 0 ? sum / double(counted) : 0.0;
}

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
    App& app = core.app();
    SoundLog log(core.audio());
    app.runFrames(153);
    app.showScreen(def.id);
    const CatchLevel& level = *core.game().levels().at(0);
    const double songStart = level.createdMs();
    Autoplayer player(app, level);
    player.playOut(songStart + 60000);

    const SongDef* song = songNamed(def.song);
    const SoundData& backing = core.assets().newSound(def.song).data();
    const long window = long(kWindowMs * SoundData::kRate / 1000);
    std::vector<double> dbs;
    Figures out;
    double offsetSum = 0;
    for (const auto& e : log.take()) {
        if (e.op != "play" || e.name == def.song)
            continue;
        const SoundData& stroke = core.assets().newSound(e.name).data();
        const double at = e.t - songStart;
        const long frame = long(std::lround(at * SoundData::kRate / 1000));
        const double s = power(stroke, 0, window), b = power(backing, frame, window);
        dbs.push_back(10 * std::log10(s / std::max(b, 1e-12)));
        // Where the catch falls against the song's steps, -half a step .. +half a step.
        double off = std::fmod(at - song->startMs, song->stepMs);
        if (off < 0)
            off += song->stepMs;
        if (off > song->stepMs / 2)
            off -= song->stepMs;
        offsetSum += off;
        if (std::abs(off) > std::abs(out.worstOffsetMs))
            out.worstOffsetMs = off;
    }
    out.catches = int(dbs.size());
    if (!dbs.empty()) {
        std::sort(dbs.begin(), dbs.end());
        out.worstDb = dbs.front();
        out.medianDb = dbs[dbs.size() / 2];
        out.meanOffsetMs = offsetSum / double(dbs.size());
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
