#pragma once

#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

// The three tiers of the catch game. The engine itself never looks at a
// level's tier; the menus group levels by it.
enum class Tier { Easy, Medium, Hard };

// One kind of note: the tag every note of the lane carries ("good" for
// lane 0, "bad" for lane 1, "sad" for lane 2), its note picture, the x at
// which its notes appear and the stroke a catch sounds.
struct Lane {
    std::string_view typestr;
    std::string_view symbol;
    double x = 0;
    std::string_view hitSound;

    bool operator==(const Lane&) const = default;
};

// One note of a level's schedule: when it appears, counted in milliseconds
// from the level's creation, and in which lane.
struct ChartEntry {
    int delayMs = 0;
    int lane = 0;

    bool operator==(const ChartEntry&) const = default;
};

// Everything that tells one level of the catch game from another: constant
// data, one record per level. Charts are shared between records (several
// levels play the same chart), so a record only views its chart.
struct LevelDefinition {
    std::string_view id;
    Tier tier = Tier::Easy;
    double speed = 0;  // stage units a note falls per display frame
    std::string_view song;
    int winScore = 0;     // reached exactly by a catch: the level is won
    int missPenalty = 0;  // taken off for every note that reaches the miss line
    double catcherX = 0;  // the catcher's x at creation
    double catcherY = 0;  // the catcher's y, fixed for the whole level
    int scoreTextSize = 0;
    std::vector<Lane> lanes;
    std::span<const ChartEntry> chart;  // increasing delayMs, no two equal

    // The same level in every field; two charts are equal when their notes are, wherever each is kept.
    friend bool operator==(const LevelDefinition& a, const LevelDefinition& b)
    {
        return a.id == b.id && a.tier == b.tier && a.speed == b.speed && a.song == b.song && a.winScore == b.winScore &&
               a.missPenalty == b.missPenalty && a.catcherX == b.catcherX && a.catcherY == b.catcherY &&
               a.scoreTextSize == b.scoreTextSize && a.lanes == b.lanes &&
               std::equal(a.chart.begin(), a.chart.end(), b.chart.begin(), b.chart.end());
    }
};
