#pragma once

#include <vector>

// The count-in and beat click of a lesson's sound track: a short
// wood-block-like tick (a decaying sine with a little second partial), the
// first beat's higher. One definition for the lesson tool that mixes it
// into the video and for the app that expects it back in the microphone.
class LessonTick {
public:
    // The tick's mono samples at rate frames per second, 60 ms long.
    static std::vector<float> samples(bool accent, int rate);
};
