// tabuh-stroke-figures: prints the figures of every stroke sound in a folder.
//
// Usage: tabuh-stroke-figures SOUND_DIR
// One line per stroke of the catalogue (see StrokeFigures for what each
// column means), then the spread of the strokes' loudness. Run it on two
// builds' sound folders to compare them.

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <variant>

#include "assets/wav_file.h"
#include "stroke_figures.h"
#include "stroke_table.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: tabuh-stroke-figures SOUND_DIR\n";
        return 2;
    }
    try {
        const std::filesystem::path dir(argv[1]);
        std::printf("%-16s %-6s %8s %8s %7s %8s %8s %8s %7s %7s %8s\n", "stroke", "kind", "hi15dB", "cent30", "fall%",
            "hp200dB", "decay_ms", "LUFS", "flat", "tailfl", "hiss_dB");
        double lo = 1e9, hi = -1e9;
        for (const auto& def : StrokeTable::all()) {
            const auto x =
                WavFile::toFloat(WavFile::readFile((dir / (std::string(def.name) + ".wav")).string()).samples);
            const auto* m = std::get_if<MembraneParams>(&def.sound);
            const bool pitched = def.kind == StrokeKind::Open || def.kind == StrokeKind::Deep;
            const auto f = StrokeFigures::measure(x, pitched && m ? m->f0 : 0.0);
            std::printf("%-16s %-6s %8.1f %8.0f %7.1f %8.1f %8.0f %8.1f %7.4f %7.4f %8.1f\n", def.name,
                StrokeTable::kindName(def.kind), f.highShare15Db, f.centroid30Hz, 100.0 * f.pitchFall, f.highPassLossDb,
                1000.0 * f.decay40S, f.loudnessLufs, f.flatness100, f.tailFlatness, f.hissDbfs);
            lo = std::min(lo, f.loudnessLufs);
            hi = std::max(hi, f.loudnessLufs);
        }
        std::printf("loudness spread over the strokes: %.1f LU\n", hi - lo);
    } catch (const std::exception& e) {
        std::cerr << "tabuh-stroke-figures: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
