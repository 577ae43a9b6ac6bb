#pragma once

#include <cstddef>
#include <span>
#include <string>

// The learner's microphone as the app reads it: 48 kHz mono floats,
// captured in small blocks on the platform's side and read on the app's
// thread. Opening asks for the device (and, where the platform has one, the
// learner's permission); when it cannot be had, error() says why in a few
// words and nothing else changes. Where the platform asks the learner
// without blocking (a browser's prompt), open() returns true at once and
// pending() holds until the answer: a refusal then ends the wait with
// error() set and nothing captured.
class Microphone {
public:
    static constexpr int kRate = 48000;

    virtual ~Microphone() = default;
    // Opens and starts capturing; false (and error()) when there is no microphone or no permission.
    virtual bool open() = 0;
    // Whether the last open still waits on the learner's answer (never, where opening blocks).
    virtual bool pending() const { return false; }
    // How long ago, in seconds, the newest frame read so far was heard (0 where the platform cannot tell).
    virtual double delayS() const { return 0.0; }
    // Moves the frames captured since the last read into out (at most out.size()); how many it moved.
    virtual std::size_t read(std::span<float> out) = 0;
    // Stops capturing and lets the device go.
    virtual void close() = 0;
    // Why the last open failed ("" after one that worked).
    virtual const std::string& error() const = 0;
    // Frames lost because they were not read in time.
    virtual std::size_t dropped() const = 0;
};
