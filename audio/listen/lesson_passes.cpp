/*
 * Reads the notes text line by line in a single sweep: a pass line opens a pass, and the note
 * lines after it go to the latest one. Each entry is checked only against its predecessor, which
 * is enough to leave passes in time order without overlap and notes strictly rising within each.
 * The first bad line throws, so no partial list is returned.
 */
#include "audio/listen/lesson_passes.h"

#include <stdexcept>
#include <string>

#include "audio/listen/notes_words.h"
#include "audio/listen/stroke_set.h"

std::vector<LessonPasses::Pass> LessonPasses::parse(std::string_view text)
{
    std::vector<Pass> passes;
    for (int number = 1; !text.empty(); ++number) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without a newline is still read. Blank and comment lines count towards the
        // number in messages.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        auto fail = [&](const std::string& why) {
            throw std::runtime_error("lesson notes, line " + std::to_string(number) + ": " + why);
        };
        if (line.empty() || line[0] == '#')
            continue;
        NotesWords words(line);
        std::string word;
        words.next(word);
        if (word == "pass") {
            Pass pass;
            std::string pace;
            if (!words.number(pass.start) || !words.number(pass.end) || !words.next(pace) || !words.done() ||
                !(pass.end > pass.start) || (pace != "slow" && pace != "tempo"))
                fail("a pass is: pass START END slow|tempo");
            // Passes may touch: after one ending at 4, the next may start at 4 but not at 3.9.
            if (!passes.empty() && pass.start < passes.back().end)
                fail("the passes overlap");
            pass.slow = pace == "slow";
            passes.push_back(pass);
        } else if (word == "note") {
            double time = 0;
            std::string name;
            if (!words.number(time) || !words.next(name) || !words.done())
                fail("a note is: note TIME STROKE_SOUND");
            const auto stroke = StrokeSet::find(name);
            if (!stroke)
                fail("no stroke is named " + name);
            // The end is exclusive: in a pass from 4 to 8 a note at 4 is taken and one at 8
            // refused.
            if (passes.empty() || time < passes.back().start || time >= passes.back().end)
                fail("a note lies outside its pass");
            auto& notes = passes.back().notes;
            if (!notes.empty() && time <= notes.back().time)
                fail("the notes are not in time order");
            notes.push_back({time, *stroke});
        } else if (word != "sound") {  // the sound track's sounds, read by LessonReference
            fail("unknown line");
        }
    }
    return passes;
}
