#include "song_table.h"

namespace {
// The tables are laid out by hand, one row a line; the formatter leaves them so.
// clang-format off

// D hijaz, the melodic colour of the ensemble's repertoire: D Eb F# G A Bb C.
const std::vector<std::string> kEasyMelody{
    "D4 - - - - - - - A4 - - - - - - -",
    "G4 - - - F#4 - - - Eb4 - - - D4 - - -",
    "F#4 - - - G4 - - - A4 - - - Bb4 - A4 -",
    "G4 - - - F#4 - Eb4 - D4 - - - - - - -",
};

const std::vector<std::string> kMediumMelody{
    "D4 - F#4 - G4 - A4 - Bb4 - A4 - G4 - F#4 -",
    "G4 - - - A4 - G4 F#4 Eb4 - - - D4 - - -",
    "A4 - Bb4 - C5 - Bb4 - A4 - G4 - A4 - - -",
    "G4 - F#4 - Eb4 - F#4 - D4 - - - A3 - - -",
};

const std::vector<std::string> kHardMelody{
    "D4 - D4 F#4 G4 - F#4 - Eb4 - D4 - A3 - D4 -",
    "D4 - D4 F#4 G4 - A4 - Bb4 - A4 - G4 - F#4 -",
    "A4 - A4 Bb4 C5 - Bb4 - A4 - G4 - F#4 - G4 -",
    "Eb4 - F#4 - G4 - F#4 - Eb4 - D4 - D4 - - -",
};

const std::vector<SongDef> kSongs{
    // Easy: a calm pulse, bass on beats 1 and 3, dung on the beats, tak between.
    {.name = "Easy_R1", .lengthS = 47.0, .stepMs = 250.0, .startMs = 500.0, .jitterMs = 4.0, .levelVar = 0.08,
     .targetRms = 0.085, .fadeS = 2.2, .melodyGain = 0.30, .melodyPan = 0.15, .melodyT60 = 2.5,
     .tracks = {{"BasBanjari_Dung", 0.85, 0.0}, {"Rebana_dung", 0.65, -0.35}, {"Rebana_tak", 0.45, -0.55},
                {"Ketipung_Duk", 0.45, 0.40}, {"Ketipung_Tung", 0.35, 0.50}, {"Cik", 0.22, 0.65},
                {"Ser", 0.22, -0.70}},
     .sections = {
         {1, {{"BasBanjari_Dung", "X.......X......."}, {"Cik", "x...o...x...o..."}}, kEasyMelody},
         {4, {{"BasBanjari_Dung", "X.......X......."}, {"Rebana_dung", "X...x...X...x..."},
              {"Rebana_tak", "..x...x...x...x."}, {"Cik", "x.o.x.o.x.o.x.o."}}, kEasyMelody},
         {4, {{"BasBanjari_Dung", "X.......X......."}, {"Rebana_dung", "X...x...X...x..."},
              {"Rebana_tak", "..x...x...x...x."}, {"Ketipung_Duk", "x.......x..x...."},
              {"Ketipung_Tung", "....x.x.....x..."}, {"Cik", "x.o.x.o.x.o.x.o."}, {"Ser", "............x..."}},
          kEasyMelody},
         {2, {{"BasBanjari_Dung", "X.......X......."}, {"Rebana_dung", "X...x...X...x.x."},
              {"Rebana_tak", "..x...x...x..xx."}, {"Ketipung_Duk", "x.......x..x...."},
              {"Ketipung_Tung", "....x.x.....x.x."}, {"Cik", "x.o.x.o.x.o.x.o."}, {"Ser", "....x.......x..."}},
          kEasyMelody},
         {1, {{"BasBanjari_Dung", "X..............."}, {"Rebana_dung", "X..............."},
              {"Ketipung_Duk", "x..............."}, {"Ser", "x..............."}},
          {"D4 - - - - - - - - - - - - - - -"}},
     }},
    // Medium: the same tempo with a fuller ensemble, sixteenths on the cik and an answering bass.
    {.name = "Medium", .lengthS = 47.0, .stepMs = 250.0, .startMs = 500.0, .jitterMs = 4.0, .levelVar = 0.08,
     .targetRms = 0.095, .fadeS = 2.2, .melodyGain = 0.28, .melodyPan = 0.20, .melodyT60 = 1.8,
     .tracks = {{"BasBanjari_Dung", 0.80, 0.0}, {"Banjari_Deg", 0.55, 0.10}, {"Rebana_dung", 0.60, -0.40},
                {"Rebana_tak", 0.42, -0.55}, {"Ketipung_Duk", 0.42, 0.40}, {"Ketipung_Tung", 0.32, 0.50},
                {"Marawis_Tak", 0.30, 0.30}, {"Tam_tung", 0.45, -0.20}, {"Cik", 0.20, 0.65},
                {"Ser", 0.22, -0.70}},
     .sections = {
         {1, {{"BasBanjari_Dung", "X.......X......."}, {"Rebana_dung", "X...x...X...x..."},
              {"Cik", "XoxoXoxoXoxoXoxo"}}, kMediumMelody},
         {4, {{"BasBanjari_Dung", "X.....x.X......."}, {"Banjari_Deg", "....x.......x.x."},
              {"Rebana_dung", "X..x..x.X..x..x."}, {"Rebana_tak", "..x...x.x.x...x."},
              {"Ketipung_Duk", "x..x....x..x...."}, {"Ketipung_Tung", "....x.xx....x.x."},
              {"Cik", "XoxoXoxoXoxoXoxo"}, {"Ser", "........X......."}}, kMediumMelody},
         {4, {{"BasBanjari_Dung", "X.....x.X......."}, {"Banjari_Deg", "....x.......x.x."},
              {"Rebana_dung", "X..x..x.X..x..x."}, {"Rebana_tak", "..x...x.x.x...x."},
              {"Marawis_Tak", "..x..x....x..x.x"}, {"Tam_tung", "X.......x......."},
              {"Ketipung_Duk", "x..x....x..x...."}, {"Ketipung_Tung", "....x.xx....x.x."},
              {"Cik", "XoxoXoxoXoxoXoxo"}, {"Ser", "....x.......X..."}}, kMediumMelody},
         {2, {{"BasBanjari_Dung", "X.....x.X...x..."}, {"Banjari_Deg", "....x.......x.xx"},
              {"Rebana_dung", "X..x..x.X..x.xx."}, {"Rebana_tak", "..x...x.x.x.x.xx"},
              {"Marawis_Tak", "..x..x....x..x.x"}, {"Tam_tung", "X.......x...x..."},
              {"Ketipung_Duk", "x..x....x..x...."}, {"Ketipung_Tung", "....x.xx....xxx."},
              {"Cik", "XoxoXoxoXoxoXoxo"}, {"Ser", "....x.......X..."}}, kMediumMelody},
         {1, {{"BasBanjari_Dung", "X..............."}, {"Tam_tung", "X..............."},
              {"Rebana_dung", "X..............."}, {"Ser", "x..............."}},
          {"D4 - - - - - - - - - - - - - - -"}},
     }},
    // Hard: 120 beats a minute, a steel bass on every beat and interlocking hand drums.
    {.name = "Hard", .lengthS = 34.0, .stepMs = 125.0, .startMs = 500.0, .jitterMs = 3.0, .levelVar = 0.07,
     .targetRms = 0.11, .fadeS = 1.5, .melodyGain = 0.24, .melodyPan = 0.20, .melodyT60 = 1.0,
     .tracks = {{"BasSteal_Deg", 0.75, 0.0}, {"BasBanjari_Dung", 0.60, 0.0}, {"Balasik_Duk", 0.45, -0.35},
                {"Balasik_Tak", 0.38, -0.50}, {"Marawis_Tak", 0.32, 0.40}, {"Rebana_tak", 0.34, 0.55},
                {"Tam_tung", 0.42, -0.15}, {"Cik", 0.20, 0.70}, {"Ser", 0.20, -0.70}},
     .sections = {
         {2, {{"BasSteal_Deg", "X...X...X...X..."}, {"Cik", "XxxxXxxxXxxxXxxx"}}, kHardMelody},
         {6, {{"BasSteal_Deg", "X...X...X...X..."}, {"BasBanjari_Dung", "X.......X......."},
              {"Balasik_Duk", "x..x..x.x..x..x."}, {"Balasik_Tak", "..x...x...x..xx."},
              {"Marawis_Tak", ".x.x.x.x.x.x.x.x"}, {"Cik", "XxxxXxxxXxxxXxxx"}, {"Ser", "....X.......X..."}},
          kHardMelody},
         {6, {{"BasSteal_Deg", "X...X...X...X..."}, {"BasBanjari_Dung", "X.......X......."},
              {"Balasik_Duk", "x..x..x.x..x..x."}, {"Balasik_Tak", "..x...x...x..xx."},
              {"Marawis_Tak", ".x.x.x.x.x.x.x.x"}, {"Rebana_tak", "..x...x...x...x."},
              {"Tam_tung", "x.....x...x....."}, {"Cik", "XxxxXxxxXxxxXxxx"}, {"Ser", "....X.......X..."}},
          kHardMelody},
         {2, {{"BasSteal_Deg", "X...X...X...X.X."}, {"BasBanjari_Dung", "X.......X......."},
              {"Balasik_Duk", "x..x..x.x..xx.xx"}, {"Balasik_Tak", "..x...x...x.x.xx"},
              {"Marawis_Tak", ".x.x.x.x.xxx.xxx"}, {"Rebana_tak", "..x...x...x...x."},
              {"Tam_tung", "x.....x...x.x.x."}, {"Cik", "XxxxXxxxXxxxXxxx"}, {"Ser", "....X.......X..."}},
          kHardMelody},
         {1, {{"BasSteal_Deg", "X..............."}, {"BasBanjari_Dung", "X..............."},
              {"Tam_tung", "X..............."}, {"Ser", "x..............."}},
          {"D4 - - - - - - - - - - - - - - -"}},
     }},
};

// clang-format on
}  // namespace

std::span<const SongDef> SongTable::all() { return kSongs; }
