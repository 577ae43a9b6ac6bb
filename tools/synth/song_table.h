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
struct SongSection {
    int bars;
    std::vector<SongPattern> patterns;
    std::vector<std::string> melody;  // per bar: 16 space-separated tokens, a note name or "-"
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
    std::vector<SongTrack> tracks;
    std::vector<SongSection> sections;
};

// The three backing songs, one per game tier, as data: Easy_R1 calm at 60
// beats a minute, Medium fuller at the same tempo, Hard driving at 120. The
// beat grid starts at 500 ms, where the game's first note falls.
class SongTable {
public:
    // Every song, Easy first.
    static std::span<const SongDef> all();
};
