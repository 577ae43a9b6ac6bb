#pragma once

#include <span>
#include <string>
#include <vector>

// One instrument of a song's ensemble: which stroke it plays, how loud and where.
struct SongTrack {
    const char* stroke;
    double gain;
    double pan;  // -1 left .. +1 right
};

// One instrument's 16-step pattern in a section: 'X' accent, 'x' normal, 'o' ghost, '.' rest.
struct SongPattern {
    const char* stroke;
    const char* steps;
};

// A run of bars that repeat the same patterns; the melody bars are cycled.
// The section's last bar plays its fill instead: a fill pattern takes the
// place of the pattern of the same stroke (or joins them); other bars may
// vary the same way. The answer is a
// second line, on the other side of the stage, that replies to the melody.
struct SongSection {
    int bars;
    std::vector<SongPattern> patterns;
    std::vector<std::string> melody;  // per bar: 16 space-separated tokens, a note name or "-"
    std::vector<SongPattern> fill = {};
    std::vector<std::string> answer = {};  // per bar, cycled like the melody; empty: no answer
    // Per bar, cycled: patterns that take the place of the same stroke's in that bar, so
    // that a section's bars differ (the first entry is often empty: the bar as written).
    std::vector<std::vector<SongPattern>> variations = {};
};

// One backing song: its tempo grid, ensemble, sections and master settings.
struct SongDef {
    const char* name;
    double lengthS;
    double stepMs;    // length of one of the 16 steps of a bar
    double startMs;   // time of the first bar's first step
    double jitterMs;  // largest timing deviation of a hit
    double levelVar;  // largest relative level deviation of a hit
    double targetRms;
    double fadeS;
    double melodyGain;
    double melodyPan;
    double melodyT60;
    double lowCutHz;  // the mix's high-pass: the bass drums' lowest rumble goes, their punch stays
    std::vector<SongTrack> tracks;
    std::vector<SongSection> sections;
};

// The three backing songs, one per game tier, as data: Easy_R1 calm at 60
// beats a minute, Medium fuller at the same tempo, Hard driving at 120. Each
// grid is placed so that a note caught with perfect play (a fall time after
// it appears) sounds on, or close to, a step of its tier's song.
class SongTable {
public:
    // Every song, Easy first.
    static std::span<const SongDef> all();
};
