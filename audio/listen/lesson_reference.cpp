/*
 * Turns the notes text into a list of timed sounds and mixes any stretch of them on demand.
 * sounds() reads the list, the constructor drops what has no samples and sorts the rest, and
 * render() searches that order for the sounds reaching into a block. Rendering changes no state,
 * so blocks may be asked for in any order and may overlap.
 */
#include "audio/listen/lesson_reference.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "audio/listen/lesson_passes.h"
#include "audio/listen/lesson_tick.h"
#include "audio/listen/notes_words.h"
#include "audio/listen/stroke_set.h"

std::vector<LessonReference::Sound> LessonReference::sounds(std::string_view notes)
{
    std::vector<Sound> out;
    std::string_view text = notes;
    for (int number = 1; !text.empty(); ++number) {
        const std::size_t end = text.find('\n');
        NotesWords words(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        std::string word, name;
        // Other lines are passed over unchecked here; LessonPasses::parse judges them if the
        // fallback below runs.
        if (!words.next(word) || word != "sound")
            continue;
        Sound s;
        if (!words.number(s.time) || !words.next(name) || !words.number(s.gain) || !words.done())
            throw std::runtime_error("lesson notes, line " + std::to_string(number) +
                                     ": a sound is: sound TIME STROKE_SOUND|tick|accent GAIN");
        if (name == "tick" || name == "accent") {
            // The stroke stays at its default of -1, which marks a tick for the constructor and
            // render().
            s.accent = name == "accent";
        } else if (const auto stroke = StrokeSet::find(name)) {
            s.stroke = *stroke;
        } else {
            throw std::runtime_error("lesson notes, line " + std::to_string(number) + ": no stroke is named " + name);
        }
        out.push_back(s);
    }
    if (out.empty())
        for (const auto& pass : LessonPasses::parse(notes))
            for (const auto& note : pass.notes)
                out.push_back({note.time, note.stroke, false, 1.0});
    return out;
}

LessonReference::LessonReference(std::vector<Sound> sounds, std::vector<std::vector<float>> strokes, int rate)
    : strokes_(std::move(strokes)),
      ticks_{LessonTick::samples(false, rate), LessonTick::samples(true, rate)},
      rate_(rate)
{
    for (const auto& s : sounds) {
        const auto stroke = static_cast<std::size_t>(s.stroke);
        // A tick's -1 becomes a huge index in the cast above, so the sign is tested first and
        // ticks are kept.
        if (s.stroke >= 0 && (stroke >= strokes_.size() || strokes_[stroke].empty()))
            continue;
        sounds_.push_back(s);
        longest_ = std::max(longest_, (s.stroke < 0 ? ticks_[s.accent ? 1 : 0] : strokes_[stroke]).size());
    }
    // The binary search and the early break in render() both depend on this order.
    std::stable_sort(sounds_.begin(), sounds_.end(), [](const Sound& a, const Sound& b) { return a.time < b.time; });
}

void LessonReference::render(double lessonTimeS, std::span<float> out) const
{
    std::fill(out.begin(), out.end(), 0.0f);
    const auto first = static_cast<std::int64_t>(std::llround(lessonTimeS * rate_));
    const auto end = first + static_cast<std::int64_t>(out.size());
    // The sounds that started at most the longest sound's length before the block.
    const double from = static_cast<double>(first - static_cast<std::int64_t>(longest_)) / rate_;
    // A sound starting before this point has ended by the block's first frame, whatever its
    // length. With a block at 10 s, a rate of 48000 and a longest sound of 24000 frames, the
    // search starts at 9.5 s.
    auto it =
        std::lower_bound(sounds_.begin(), sounds_.end(), from, [](const Sound& s, double t) { return s.time < t; });
    for (; it != sounds_.end(); ++it) {
        const auto at = static_cast<std::int64_t>(std::llround(it->time * rate_));
        if (at >= end)
            break;
        const auto& samples =
            it->stroke < 0 ? ticks_[it->accent ? 1 : 0] : strokes_[static_cast<std::size_t>(it->stroke)];
        // Clips the sound to the block. For a block at frame 480000, a sound at 9.6 s starts at
        // frame 460800, so mixing begins with its sample 19200. A shorter sound that is already
        // over gives hi below lo, and the loop adds nothing.
        const std::int64_t lo = std::max(first, at), hi = std::min(end, at + static_cast<std::int64_t>(samples.size()));
        const auto gain = static_cast<float>(it->gain);
        for (std::int64_t f = lo; f < hi; ++f)
            out[static_cast<std::size_t>(f - first)] += gain * samples[static_cast<std::size_t>(f - at)];
    }
}
