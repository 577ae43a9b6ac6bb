#pragma once

#include <cstdint>

// Watches an audio device's callbacks during its first seconds (after a
// second of settling, while the app's start-up still competes for the
// CPU) to decide
// whether its smallest buffer can be kept: a callback that comes more
// than a whole period late means the device ran dry (a click the learner
// hears), and a callback that takes longer than its own period will make
// it run dry. Too many of either within the watch and the device is to be
// opened again with the larger buffer; after the watch the buffer stays.
// Pure bookkeeping on the times it is given, so that the decision can be
// tested without a device. The callback thread feeds it; the app's thread
// asks it (the counts it reads are the callback's, read once a frame).
class AudioBufferWatch {
public:
    // From the first callback, how long before the watch begins...
    static constexpr double kSettleMs = 1000.0;
    // ...and how long it then lasts.
    static constexpr double kWatchMs = 3000.0;
    // Late or slow callbacks within the watch that make the buffer too small.
    static constexpr int kMaxOverruns = 3;

    // Starts a watch of a device whose callbacks render `frames` frames at `rate` Hz.
    AudioBufferWatch(int frames, int rate);

    // Notes a callback that started at startMs and took tookMs (both on one monotonic clock).
    void callback(double startMs, double tookMs);
    // Late or slow callbacks so far within the watch.
    int overruns() const { return overruns_; }
    // Whether the watch has seen enough to give up the buffer.
    bool tooSmall() const { return overruns_ >= kMaxOverruns; }
    // Whether the watch is over (the decision is then final).
    bool over() const { return watched_ >= kWatchMs || tooSmall(); }

private:
    double periodMs_;
    double firstMs_ = -1;  // the first callback's start
    double lastMs_ = -1;   // the latest callback's start
    double watched_ = 0;   // ms watched so far, settling not counted
    int overruns_ = 0;
};
