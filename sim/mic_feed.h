#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audio/listen/play_along.h"
#include "video/video_players.h"

// The driver's microphone: a WAV file heard as if the learner played it
// into the microphone from the moment the `mic` command came, on the
// virtual clock, while the shown lesson plays along. Its blocks are stamped
// with the lesson's time from the player's position (the clock's steps in
// between are taken as played through), and the lesson's passes are judged
// by the core's PlayAlong. The file's frame 0 is heard at the command's
// time: the delay is known to be 0.
class MicFeed {
public:
    // Starts feeding path at nowMs into the lesson shown by players; throws std::runtime_error saying why not.
    MicFeed(const std::string& path, const VideoPlayers& players, double nowMs);
    // Feeds every frame due by nowMs.
    void catchUp(double nowMs);
    // The lesson's play-along judge.
    const PlayAlong& playAlong() const { return *playAlong_; }
    // The lesson fed (its instrument's name).
    const std::string& lesson() const { return lesson_; }
    // Frames of the file fed so far, and in all.
    std::size_t fed() const { return fed_; }
    std::size_t frames() const { return samples_.size(); }

private:
    const VideoPlayers& players_;
    std::string lesson_;
    std::vector<float> samples_;
    std::unique_ptr<PlayAlong> playAlong_;
    double startMs_, lastMs_, lastPositionS_;
    std::size_t fed_ = 0;
};
