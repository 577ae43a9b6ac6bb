#include "audio/listen/lesson_passes.h"

#include <sstream>
#include <stdexcept>
#include <string>

#include "audio/listen/stroke_set.h"

std::vector<LessonPasses::Pass> LessonPasses::parse(std::string_view text)
{
    std::vector<Pass> passes;
    std::istringstream in{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        auto fail = [&](const std::string& why) {
            throw std::runtime_error("lesson notes, line " + std::to_string(number) + ": " + why);
        };
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string word, rest;
        words >> word;
        if (word == "pass") {
            Pass pass;
            std::string pace;
            if (!(words >> pass.start >> pass.end >> pace) || (words >> rest) || !(pass.end > pass.start) ||
                (pace != "slow" && pace != "tempo"))
                fail("a pass is: pass START END slow|tempo");
            if (!passes.empty() && pass.start < passes.back().end)
                fail("the passes overlap");
            pass.slow = pace == "slow";
            passes.push_back(pass);
        } else if (word == "note") {
            double time = 0;
            std::string name;
            if (!(words >> time >> name) || (words >> rest))
                fail("a note is: note TIME STROKE_SOUND");
            const auto stroke = StrokeSet::find(name);
            if (!stroke)
                fail("no stroke is named " + name);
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
