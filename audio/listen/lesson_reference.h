#pragma once

#include <span>
#include <string_view>
#include <vector>

// What a lesson's sound track plays, made again from the lesson's plan so
// that the listener can tell the lesson's own strokes coming back through
// the room from the learner's: every sound of the notes file's `sound`
// lines (a stroke by its sound's name, or the count-in and beat tick) at
// its time and gain, each laid on the lesson's clock from the app's own
// samples. The track's overall loudness and limiting are not known here;
// the listener learns the echo's level for itself.
class LessonReference {
public:
    struct Sound {
        double time = 0;  // seconds from the video's start
        int stroke = -1;  // a StrokeSet index; -1: a tick
        bool accent = false;
        double gain = 1;
    };

    // The sounds of a notes file's `sound` lines; with none, its passes' notes at full gain. Throws
    // std::runtime_error naming a line that cannot be read.
    static std::vector<Sound> sounds(std::string_view notes);
    // The sounds laid from strokes (mono samples at rate by StrokeSet index; an empty one is left out).
    LessonReference(std::vector<Sound> sounds, std::vector<std::vector<float>> strokes, int rate);
    // Fills out with what the lesson plays from lessonTimeS on.
    void render(double lessonTimeS, std::span<float> out) const;
    // How many sounds it lays (those whose samples are known).
    std::size_t size() const { return sounds_.size(); }

private:
    std::vector<Sound> sounds_;  // in time order
    std::vector<std::vector<float>> strokes_, ticks_;
    int rate_;
    std::size_t longest_ = 0;  // the longest sound's frames
};
