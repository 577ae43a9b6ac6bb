/*
 * Holds three songs as constant data and hands them out as a span. A song combines a tempo grid, a
 * mix level and pan for each stroke, and a run of sections that refer to the melody and answer
 * rows. Those rows stand above the song list because objects in one file are initialised in the
 * order of their definition, and the list is built from them. A pattern string or note row covers
 * one bar and needs exactly sixteen steps, and every stroke used in a pattern needs an entry in
 * its song's tracks; the sequencer throws otherwise.
 */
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

// A hyphen starts no new note but does not silence the last one, which rings on until the next
// note of the same voice. At Medium's 250 ms a step, the G4 that opens the second row lasts four
// steps, 1 s, before the A4, while the G4 on step 6 gets a single step, 250 ms. The one-bar
// opening section plays just the first row, and the two-bar section near the end the first two.
const std::vector<std::string> kMediumMelody{
    "D4 - F#4 - G4 - A4 - Bb4 - A4 - G4 - F#4 -",
    "G4 - - - A4 - G4 F#4 Eb4 - - - D4 - - -",
    "A4 - Bb4 - C5 - Bb4 - A4 - G4 - A4 - - -",
    "G4 - F#4 - Eb4 - F#4 - D4 - - - A3 - - -",
};

// Steps last 125 ms here, so a row takes 2 s. Writing D4 twice in the first row plucks it again on
// step 2 instead of holding it, and the F#4 follows one step later. The six-bar sections play all
// four rows and then the first two again, so they end on the second row, not on the one that
// settles on D4. Reordering the rows changes which of them leads into the next section.
const std::vector<std::string> kHardMelody{
    "D4 - D4 F#4 G4 - F#4 - Eb4 - D4 - A3 - D4 -",
    "D4 - D4 F#4 G4 - A4 - Bb4 - A4 - G4 - F#4 -",
    "A4 - A4 Bb4 C5 - Bb4 - A4 - G4 - F#4 - G4 -",
    "Eb4 - F#4 - G4 - F#4 - Eb4 - D4 - D4 - - -",
};

// The answers: a second voice that replies where the melody holds a note.
const std::vector<std::string> kEasyAnswer{
    "- - - - - - - - - - - - D5 - C5 -",
    "- - - - - - - - - - - - - - A3 -",
    "- - - - - - - - - - - - - - - -",
    "- - - - - - - - - - - - A4 - F#4 G4",
};

// The answer rings by the same rule as the melody but looks only at its own next note, even across
// bars. D5 on step 14 of the first row is followed by A4 on step 12 of the second: 14 steps of 250
// ms are 3.5 s, so the sequencer's limit cuts the hold to 3 s. Row n sounds together with row n of
// the melody, so the two tables have to be changed as a pair.
const std::vector<std::string> kMediumAnswer{
    "- - - - - - - - - - - - - - D5 -",
    "- - - - - - - - - - - - A4 - Bb4 A4",
    "- - - - - - - - - - - - - - F#4 -",
    "- - - - - - - - - - D5 - C5 - A4 -",
};

// The second row is silent but must still be written out, since an empty string would count as
// zero steps and be rejected. In a six-bar section the last bar takes row 5 % 4 = 1, this silent
// one, so the bar with the drum fill starts no answer note. A4 in the first row and D5 in the
// third are 32 steps, or 4 s, apart, so that A4 is also held for the 3 s limit.
const std::vector<std::string> kHardAnswer{
    "- - - - - - - - - - - - - - A4 -",
    "- - - - - - - - - - - - - - - -",
    "- - - - - - - - - - - - - - D5 -",
    "- - - - - - - - - - - - A4 - Bb4 A4",
};

// A section lists its bar count, patterns, melody, fill, answer and variations by position; use {}
// to skip one, while those left off at the end stay empty. An empty first variation leaves the
// section's opening bar plain. In a six-bar Hard section the last bar takes the third variation
// and then the fill. lengthS has to match the bars: Easy has 12 bars of 4 s, so its last one
// starts at 0.64 + 44 = 44.64 s and rings until the cut at 47 s. Adding a bar without raising
// lengthS would push the ending out of the recording.
const std::vector<SongDef> kSongs{
    // Easy: a calm pulse, bass on beats 1 and 3, dung on the beats, tak between, and a
    // light cik on every step, since the Easy levels' fall times disagree.
    // Its grid sits 140 ms after the notes' beat, between the Easy levels' fall times.
    {.name = "Easy_R1", .lengthS = 47.0, .stepMs = 250.0, .startMs = 640.0, .jitterMs = 4.0, .levelVar = 0.08,
     .targetRms = 0.05, .fadeS = 2.2, .melodyGain = 0.36, .melodyPan = 0.25, .melodyT60 = 2.5, .lowCutHz = 60.0,
     .tracks = {{"BasBanjari_Dung", 0.60, 0.0}, {"Rebana_dung", 0.65, -0.55}, {"Rebana_tak", 0.55, -0.75},
                {"Ketipung_Duk", 0.45, 0.60}, {"Ketipung_Tung", 0.40, 0.70}, {"Cik", 0.24, 0.80},
                {"Ser", 0.24, -0.85}},
     .sections = {
         {1, {{"BasBanjari_Dung", "X.......X......."}, {"Cik", "xoooxoooxoooxooo"}}, kEasyMelody},
         {4, {{"BasBanjari_Dung", "X.......X......."}, {"Rebana_dung", "X...x...X...x..."},
              {"Rebana_tak", "..x...x...x...x."}, {"Cik", "xoooxoooxoooxooo"}}, kEasyMelody,
          {{"Rebana_tak", "..x...x...x.xxx."}, {"Ketipung_Tung", "............x.x."}}, {},
          {{}, {{"Rebana_dung", "X...x.x.X...x..."}, {"BasBanjari_Dung", "X.......X.....x."}},
           {{"Rebana_tak", ".xx...x..xx...x."}, {"Ser", "........x......."}}}},
         {4, {{"BasBanjari_Dung", "X.......X......."}, {"Rebana_dung", "X...x...X...x..."},
              {"Rebana_tak", "..x...x...x...x."}, {"Ketipung_Duk", "x.......x..x...."},
              {"Ketipung_Tung", "....x.x.....x..."}, {"Cik", "xoooxoooxoooxooo"}, {"Ser", "............x..."}},
          kEasyMelody, {{"Ketipung_Tung", "....x.x.....xxx."}, {"Ser", "........x...x..."}}, kEasyAnswer,
          {{}, {{"Ketipung_Duk", "x..x....x..x..x."}, {"Rebana_tak", "..x..xx...x...x."}},
           {{"Rebana_dung", "X...x...X.x.x..."}, {"Ketipung_Tung", "..x.x.x...x.x..."}, {"Ser", "x..............."}}}},
         {2, {{"BasBanjari_Dung", "X.......X......."}, {"Rebana_dung", "X...x...X...x.x."},
              {"Rebana_tak", "..x...x...x..xx."}, {"Ketipung_Duk", "x.......x..x...."},
              {"Ketipung_Tung", "....x.x.....x.x."}, {"Cik", "xoooxoooxoooxooo"}, {"Ser", "....x.......x..."}},
          kEasyMelody, {{"Rebana_dung", "X...x...X.x.xxx."}, {"Rebana_tak", "..x...x...xx.xxx"}}, kEasyAnswer,
          {{{"Ketipung_Duk", "x.x.....x.x..x.."}}}},
         {1, {{"BasBanjari_Dung", "X..............."}, {"Rebana_dung", "X..............."},
              {"Ketipung_Duk", "x..............."}, {"Ser", "x..............."}},
          {"D4 - - - - - - - - - - - - - - -"}},
     }},
    // Medium: the same tempo with a fuller ensemble, sixteenths on the cik and an answering bass.
    // Every Medium level's notes are caught 733 ms after they appear: the grid starts there.
    {.name = "Medium", .lengthS = 47.0, .stepMs = 250.0, .startMs = 233.0, .jitterMs = 4.0, .levelVar = 0.08,
     .targetRms = 0.056, .fadeS = 2.2, .melodyGain = 0.34, .melodyPan = 0.25, .melodyT60 = 1.8, .lowCutHz = 60.0,
     .tracks = {{"BasBanjari_Dung", 0.60, 0.0}, {"Banjari_Deg", 0.45, 0.15}, {"Rebana_dung", 0.60, -0.55},
                {"Rebana_tak", 0.50, -0.75}, {"Ketipung_Duk", 0.42, 0.60}, {"Ketipung_Tung", 0.38, 0.70},
                {"Marawis_Tak", 0.34, 0.45}, {"Tam_tung", 0.45, -0.35}, {"Cik", 0.22, 0.80},
                {"Ser", 0.24, -0.85}},
     .sections = {
         {1, {{"BasBanjari_Dung", "X.......X......."}, {"Rebana_dung", "X...x...X...x..."},
              {"Cik", "XoxoXoxoXoxoXoxo"}}, kMediumMelody},
         {4, {{"BasBanjari_Dung", "X.....x.X......."}, {"Banjari_Deg", "....x.......x.x."},
              {"Rebana_dung", "X..x..x.X..x..x."}, {"Rebana_tak", "..x...x.x.x...x."},
              {"Ketipung_Duk", "x..x....x..x...."}, {"Ketipung_Tung", "....x.xx....x.x."},
              {"Cik", "XoxoXoxoXoxoXoxo"}, {"Ser", "........X......."}}, kMediumMelody,
          {{"Rebana_tak", "..x...x.x.x.xxxx"}, {"Ser", "........X...x..."}}, kMediumAnswer,
          {{}, {{"Rebana_dung", "X..x..x.X.x..x.."}, {"Ketipung_Tung", "..x.x.xx....x..."}},
           {{"Banjari_Deg", "..x.x.......x..."}, {"Ketipung_Duk", "x..x..x.x..x...."}}}},
         {4, {{"BasBanjari_Dung", "X.....x.X......."}, {"Banjari_Deg", "....x.......x.x."},
              {"Rebana_dung", "X..x..x.X..x..x."}, {"Rebana_tak", "..x...x.x.x...x."},
              {"Marawis_Tak", "..x..x....x..x.x"}, {"Tam_tung", "X.......x......."},
              {"Ketipung_Duk", "x..x....x..x...."}, {"Ketipung_Tung", "....x.xx....x.x."},
              {"Cik", "XoxoXoxoXoxoXoxo"}, {"Ser", "....x.......X..."}}, kMediumMelody,
          {{"Marawis_Tak", "..x..x....xxxxxx"}, {"Tam_tung", "X.......x...x.x."}}, kMediumAnswer,
          {{}, {{"Marawis_Tak", ".x..x..x..x..x.x"}, {"Rebana_tak", "..x.x.x...x.x.x."}},
           {{"Tam_tung", "x.....x.x......."}, {"Ketipung_Tung", "..x.x.x.....x.x."}, {"Ser", "X.......x......."}}}},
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
    // Every Hard level's notes are caught 883 ms after they appear: the grid starts 8 ms
    // after the notes' beat, so those on the half-second land on a step.
    {.name = "Hard", .lengthS = 34.0, .stepMs = 125.0, .startMs = 508.0, .jitterMs = 3.0, .levelVar = 0.07,
     .targetRms = 0.065, .fadeS = 1.5, .melodyGain = 0.30, .melodyPan = 0.25, .melodyT60 = 1.0, .lowCutHz = 60.0,
     .tracks = {{"BasSteal_Deg", 0.60, 0.0}, {"BasBanjari_Dung", 0.45, 0.0}, {"Balasik_Duk", 0.45, -0.55},
                {"Balasik_Tak", 0.42, -0.70}, {"Marawis_Tak", 0.36, 0.60}, {"Rebana_tak", 0.38, 0.75},
                {"Tam_tung", 0.42, -0.30}, {"Cik", 0.22, 0.85}, {"Ser", 0.22, -0.85}},
     .sections = {
         {2, {{"BasSteal_Deg", "X...X...X...X..."}, {"Cik", "XxxxXxxxXxxxXxxx"}}, kHardMelody},
         {6, {{"BasSteal_Deg", "X...X...X...X..."}, {"BasBanjari_Dung", "X.......X......."},
              {"Balasik_Duk", "x..x..x.x..x..x."}, {"Balasik_Tak", "..x...x...x..xx."},
              {"Marawis_Tak", ".x.x.x.x.x.x.x.x"}, {"Cik", "XxxxXxxxXxxxXxxx"}, {"Ser", "....X.......X..."}},
          kHardMelody, {{"Balasik_Tak", "..x...x...x.xxxx"}, {"Marawis_Tak", ".x.x.x.x.xxx.xxx"}}, kHardAnswer,
          {{}, {{"Balasik_Duk", "x..x..x...x.x..."}, {"Marawis_Tak", "...x.x.x...x.x.x"}},
           {{"Balasik_Tak", ".xx...x..xx...x."}, {"Ser", "X...X.......X..."}}}},
         {6, {{"BasSteal_Deg", "X...X...X...X..."}, {"BasBanjari_Dung", "X.......X......."},
              {"Balasik_Duk", "x..x..x.x..x..x."}, {"Balasik_Tak", "..x...x...x..xx."},
              {"Marawis_Tak", ".x.x.x.x.x.x.x.x"}, {"Rebana_tak", "..x...x...x...x."},
              {"Tam_tung", "x.....x...x....."}, {"Cik", "XxxxXxxxXxxxXxxx"}, {"Ser", "....X.......X..."}},
          kHardMelody, {{"Tam_tung", "x.....x...x.x.xx"}, {"Rebana_tak", "..x...x...xxx.xx"}}, kHardAnswer,
          {{}, {{"Tam_tung", "x...x.....x....."}, {"Rebana_tak", ".x.x..x...x..x.x"}},
           {{"Balasik_Duk", "x.xx..x.x..x..x."}, {"BasBanjari_Dung", "X.....x.X......."}}}},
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

// The span only points at the table, which lives until the program ends, so callers may keep it.
// The table is built during static initialisation, so it must not be read from another file's
// static initialiser, which may run earlier.
std::span<const SongDef> SongTable::all() { return kSongs; }
