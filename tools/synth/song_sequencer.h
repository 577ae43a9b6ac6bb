#pragma once

#include <map>
#include <string>
#include <vector>

#include "song_table.h"

// Turns a SongDef into a stereo recording. Every hit of every pattern is a
// copy of one of a few variants of the stroke (rendered once and cached),
// placed on the step grid with a small seeded deviation in time and level,
// off-beats a little softer than beats, and panned with a constant-power
// law, with a faint echo from the other side so the two channels differ;
// the melody and its answer are played on a plucked string. The mix is
// high-passed and then goes through the Limiter. The variants are shared by
// all songs of one sequencer.
class SongSequencer {
public:
    static constexpr int kVariants = 4;

    // Renders a song as interleaved stereo floats; throws std::invalid_argument on a malformed pattern.
    std::vector<float> render(const SongDef& song);
    // The times (ms from the song's start) of its hits and melody notes, as
    // the last render placed them, in order.
    const std::vector<double>& onsets() const { return onsets_; }

private:
    // One of the kVariants song variants of a stroke, rendered on first use.
    const std::vector<float>& variant(const std::string& stroke, int index);

    std::map<std::string, std::vector<std::vector<float>>> cache_;
    std::vector<double> onsets_;
};
