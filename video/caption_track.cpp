/*
 * Turns the text of a WebVTT file into an ordered list of cues and looks cues up by time. parse
 * cuts the text into lines, passes over the header, then takes one block at a time, sending both
 * ends of the timing line through parseTimestamp and the text lines through plain. The lines are
 * views into the caller's text, so that text must stay alive while parse runs; the finished cues
 * own their strings. parse refuses a start earlier than the one before it, and startedBy and
 * indexAt rely on that order.
 */
#include "video/caption_track.h"

#include <cctype>
#include <stdexcept>

namespace {

// The file's lines, without their line ends ("\r\n", "\n" or "\r").
std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            lines.push_back(text.substr(start, i - start));
            // "\r\n" is one line end. Without this step the '\n' would add an empty line, which
            // parse would take as the end of a block.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    // Text after the last line end still counts as a line, but a closing line end adds no empty
    // one: "a\nb" and "a\nb\n" both give two lines.
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

bool blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// A run of exactly n digits (n = 0: one or more) as a number; negative if not.
long digits(std::string_view s, std::size_t n = 0)
{
    if (s.empty() || (n && s.size() != n))
        return -1;
    long v = 0;
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return -1;
        v = v * 10 + (c - '0');
        // Checked after every digit, so v is at most 1000000 before the next multiplication and a
        // long run of digits cannot overflow it.
        if (v > 1000000)
            return -1;
    }
    return v;
}

// The cue text with its tags removed (<b>, </i>, <v Name>, <00:01.000>) and
// its character references resolved.
std::string plain(std::string_view line, std::size_t lineNo)
{
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '<') {
            // A tag must close on its own line, because the text arrives here line by line.
            const std::size_t close = line.find('>', i);
            if (close == std::string_view::npos)
                throw std::runtime_error("line " + std::to_string(lineNo) + ": a tag is not closed");
            i = close;
        } else if (c == '&') {
            static constexpr std::pair<std::string_view, std::string_view> kRefs[] = {{"&amp;", "&"}, {"&lt;", "<"},
                {"&gt;", ">"}, {"&nbsp;", "\xC2\xA0"}, {"&lrm;", ""}, {"&rlm;", ""}, {"&quot;", "\""}, {"&apos;", "'"}};
            bool found = false;
            for (const auto& [ref, text] : kRefs) {
                // Replaced text is not scanned again, so "&amp;lt;" becomes "&lt;" and not "<".
                if (startsWith(line.substr(i), ref)) {
                    out += text;
                    i += ref.size() - 1;
                    found = true;
                    break;
                }
            }
            if (!found)
                out += '&';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// Splits at the last dot and then at the colons, and checks each piece: "01:02:03.500" gives 3600
// + 120 + 3 + 0.5 = 3723.5, while "1:02.500" is refused for its one-digit minutes.
double CaptionTrack::parseTimestamp(std::string_view s)
{
    // [HH:]MM:SS.mmm, hours of two or more digits, minutes and seconds below 60.
    const std::size_t dot = s.rfind('.');
    if (dot == std::string_view::npos)
        return -1;
    const long ms = digits(s.substr(dot + 1), 3);
    std::string_view hms = s.substr(0, dot);
    std::vector<std::string_view> parts;
    for (std::size_t p; (p = hms.find(':')) != std::string_view::npos; hms.remove_prefix(p + 1))
        parts.push_back(hms.substr(0, p));
    parts.push_back(hms);
    if (ms < 0 || parts.size() < 2 || parts.size() > 3)
        return -1;
    long h = 0;
    if (parts.size() == 3) {
        if (parts[0].size() < 2)
            return -1;
        h = digits(parts[0]);
    }
    const long m = digits(parts[parts.size() - 2], 2), sec = digits(parts.back(), 2);
    if (h < 0 || m < 0 || sec < 0 || m > 59 || sec > 59)
        return -1;
    return double(h) * 3600 + double(m) * 60 + double(sec) + double(ms) / 1000.0;
}

CaptionTrack CaptionTrack::parse(std::string_view text)
{
    // A UTF-8 byte order mark would otherwise make the WEBVTT test fail.
    if (startsWith(text, "\xEF\xBB\xBF"))
        text.remove_prefix(3);
    const std::vector<std::string_view> lines = splitLines(text);
    auto fail = [](std::size_t lineNo, const std::string& why) {
        throw std::runtime_error("line " + std::to_string(lineNo) + ": " + why);
    };
    if (lines.empty() || !startsWith(lines[0], "WEBVTT") ||
        (lines[0].size() > 6 && lines[0][6] != ' ' && lines[0][6] != '\t'))
        fail(1, "the file does not start with WEBVTT");

    CaptionTrack track;
    std::size_t i = 1;
    // The header's own lines run to the first blank line.
    while (i < lines.size() && !blank(lines[i]))
        ++i;
    while (i < lines.size()) {
        if (blank(lines[i])) {
            ++i;
            continue;
        }
        const std::size_t blockStart = i;
        std::size_t end = i;
        while (end < lines.size() && !blank(lines[end]))
            ++end;
        const std::string_view first = lines[i];
        // The character after NOTE decides: a line "NOTEBOOK" is a cue identifier, not a comment.
        if (startsWith(first, "NOTE") && (first.size() == 4 || first[4] == ' ' || first[4] == '\t')) {
            i = end;
            continue;
        }
        // After the first cue these words are read as an identifier, so a timing line must follow
        // or the file is refused.
        if ((first == "STYLE" || first == "REGION") && track.cues_.empty()) {
            i = end;
            continue;
        }
        // An optional identifier line, then the timing line.
        std::size_t timing = i;
        if (first.find("-->") == std::string_view::npos)
            ++timing;
        if (timing >= end)
            fail(blockStart + 1, "a cue has no timing line (start --> end)");
        const std::string_view t = lines[timing];
        const std::size_t arrow = t.find("-->");
        if (arrow == std::string_view::npos)
            fail(timing + 1, "a cue has no timing line (start --> end)");
        auto trim = [](std::string_view s) {
            const std::size_t a = s.find_first_not_of(" \t");
            if (a == std::string_view::npos)
                return std::string_view{};
            return s.substr(a, s.find_last_not_of(" \t") - a + 1);
        };
        const std::string_view from = trim(t.substr(0, arrow));
        std::string_view rest = trim(t.substr(arrow + 3));
        // The end time is the first word after the arrow; settings behind it, such as
        // "align:start", are dropped here.
        const std::string_view to = rest.substr(0, rest.find_first_of(" \t"));
        Cue cue;
        cue.startS = parseTimestamp(from);
        cue.endS = parseTimestamp(to);
        if (cue.startS < 0)
            fail(timing + 1, "the start time \"" + std::string(from) + "\" is not a time like 00:01.500");
        if (cue.endS < 0)
            fail(timing + 1, "the end time \"" + std::string(to) + "\" is not a time like 00:01.500");
        if (cue.endS <= cue.startS)
            fail(timing + 1, "a cue ends before it starts");
        // Equal starts are allowed; only a step back is refused.
        if (!track.cues_.empty() && cue.startS < track.cues_.back().startS)
            fail(timing + 1, "a cue starts before the one above it");
        for (std::size_t k = timing + 1; k < end; ++k) {
            // Tested on the raw line, before plain runs, so a text can still show an arrow written
            // as "--&gt;".
            if (lines[k].find("-->") != std::string_view::npos)
                fail(k + 1, "a cue's text holds \"-->\" (a blank line is missing before the next cue)");
            if (!cue.text.empty())
                cue.text += '\n';
            cue.text += plain(lines[k], k + 1);
        }
        track.cues_.push_back(std::move(cue));
        i = end;
    }
    return track;
}

int CaptionTrack::indexAt(double timeS) const
{
    // Walks back from the last started cue, since an earlier, longer one may still be showing.
    // With cues 0 to 10 and 2 to 4, time 5 skips the second and returns index 0.
    for (int k = startedBy(timeS); k >= 0; --k)
        if (timeS < cues_[std::size_t(k)].endS)
            return k;
    return -1;
}

int CaptionTrack::startedBy(double timeS) const
{
    int found = -1;
    // Stops at the first later start, which is correct only because the cues are in order.
    for (std::size_t k = 0; k < cues_.size() && cues_[k].startS <= timeS; ++k)
        found = int(k);
    return found;
}
