#pragma once

#include <string>
#include <string_view>
#include <vector>

// The timed texts of a WebVTT file: a lesson's captions, or its chapters
// (each cue's start is where a section begins, its text the section's
// title). The reader is small and strict: the file starts with the
// WEBVTT line, every cue has a well-formed timing line with an end after
// its start, and cues come in the order of their starts. Comments (NOTE),
// style and region blocks and cue settings are skipped; the text loses its
// markup tags and has its character references resolved. A file that
// breaks a rule is refused as a whole with the line and what is wrong.
class CaptionTrack {
public:
    // One cue: shown from startS up to (not including) endS.
    struct Cue {
        double startS = 0, endS = 0;
        std::string text;  // lines joined with '\n'
    };

    // Reads a WebVTT file's text; throws std::runtime_error naming the line and the fault.
    static CaptionTrack parse(std::string_view text);
    // Reads a timestamp (MM:SS.mmm or HH:MM:SS.mmm); a negative result if it is malformed.
    static double parseTimestamp(std::string_view s);

    // The cues, in the order of their starts.
    const std::vector<Cue>& cues() const { return cues_; }
    // The index of the cue shown at a time (the latest-starting one if cues overlap), or -1.
    int indexAt(double timeS) const;
    // The index of the last cue that has started by a time, or -1 before the first.
    int startedBy(double timeS) const;
    bool empty() const { return cues_.empty(); }

private:
    std::vector<Cue> cues_;
};
