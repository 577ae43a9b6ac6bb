#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

// The lesson's time of each captured frame, by the capture device's own
// sample clock. A device counts its frames at its own rate, which is real
// time within a few parts per million, while the moment a block reaches
// the app jitters with its callback thread, its queues and the display
// frame that reads it, and the player's position is stale by up to a video
// frame when it is read. So the clock is anchored once: the lesson's time
// of a read's first frame is the player's position less how long ago the
// newest frame was heard and less what the read covers, taken only from
// reads at which the position has just moved (a new picture: stale by a
// display frame at most), and the latest such over the anchor's first
// quarter second. From then on frame n falls at the anchor plus n / rate, however
// the reads come.
//
// It anchors anew only on a clear break: the caller says so (frames were
// lost, the device began again), or a read puts its frames more than 80 ms
// off the latest of the half second before (the lesson stood, as it does
// paused or loading; it jumped, as on a seek; it plays at another speed).
// A device that runs a little slow or fast against the lesson drifts from
// its reads by far less than that in half a second, and keeps its own
// clock. While the lesson stands, and until its position next moves, each
// read is stamped by itself.
class CaptureClock {
public:
    // A clock over frames at rate a second.
    explicit CaptureClock(double rate);
    // The lesson's time of the first of count frames read now, with the lesson at positionS and the newest of them
    // heard heardAgoS before; the frames after them are stamped from where these end.
    double stamp(double positionS, double heardAgoS, std::size_t count);
    // Forgets the anchor: a read at which the position moves anchors anew (frames were lost, the device began again).
    void restart();
    // How many times it has anchored since it was made.
    int anchors() const { return anchors_; }
    // Whether frames are stamped from an anchor (else each read by itself).
    bool anchored() const { return anchored_; }

private:
    struct Read {
        std::int64_t frame;
        double lead;  // the lesson's time the read puts its first frame at, less the device's time of that frame
    };

    double rate_;
    std::int64_t frames_ = 0;     // frames stamped since it was made
    std::int64_t settledAt_ = 0;  // the frame from which the anchor holds
    bool anchored_ = false;
    double lead_ = 0;  // the anchor: the lesson's time less the device's
    bool read_ = false;
    double lastPositionS_ = 0;  // the position at the last read
    std::deque<Read> recent_;   // the last half second's reads at which the position moved
    int anchors_ = 0;
};
