#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

// The lesson's time of each captured frame, by the capture device's own
// sample clock. A device counts its frames at its own rate, which is real
// time within a few parts per million, while the moment a block reaches
// the app jitters with its callback thread, its queues and the display
// frame that reads it, and the player's position is stale by a frame or
// two when it is read. So the clock is anchored once, on the reads of its
// first half second: the lesson's time of a read's first frame is the
// player's position less how long ago the newest frame was heard and less
// what the read covers, and the least stale of those reads (the one that
// puts the frames latest) is taken. From then on frame n falls at the
// anchor plus n / rate, however the reads come.
//
// It anchors anew only on a clear break: the caller says so (frames were
// lost, the device reopened), or a read puts its frames more than 80 ms
// off the reads of the half second before it, as a pause, a seek or
// another speed of the lesson does at once; a device that runs a little
// slow or fast against the lesson drifts away from its reads by far less
// than that in half a second, and its frames keep their own clock.
class CaptureClock {
public:
    // A clock over frames at rate a second.
    explicit CaptureClock(double rate);
    // The lesson's time of the first of count frames read now, with the lesson at positionS and the newest of them
    // heard heardAgoS before; the frames after them are stamped from where these end.
    double stamp(double positionS, double heardAgoS, std::size_t count);
    // Forgets the anchor: the next read anchors anew (frames were lost, or the device began again).
    void restart();
    // How many times it has anchored since it was made.
    int anchors() const { return anchors_; }
    // The lesson's time of the frame after the last one stamped (none stamped yet: 0).
    double end() const { return lead_ + static_cast<double>(frames_) / rate_; }

private:
    struct Read {
        std::int64_t frame;
        double lead;  // the lesson's time the read puts its first frame at, less the device's time of that frame
    };

    double rate_;
    std::int64_t frames_ = 0;     // frames stamped since it was made
    std::int64_t settledAt_ = 0;  // the frame from which the anchor holds
    bool anchored_ = false;
    double lead_ = 0;          // the anchor: the lesson's time less the device's
    std::deque<Read> recent_;  // the reads of the last half second
    int anchors_ = 0;
};
