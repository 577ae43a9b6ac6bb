#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/app_core.h"
#include "sim/mic_feed.h"
#include "sim/shot_writer.h"
#include "sim/sound_log.h"
#include "video/video_players.h"

// The test driver's protocol: one command per line, each answered by one
// line of JSON. A command that cannot be read, names a role the current
// screen lacks, or carries a number out of range is answered with
// "ok": false and an error, and changes nothing. It drives an assembled
// core (the app and its game), the video players if there are any, and
// writes shots through a renderer if it has one. Its microphone (MicFeed)
// is the app's: silence until a `mic` file is fed.
class SimDriver {
public:
    // Starts listening to the core's sounds for the `sounds` command.
    SimDriver(AppCore& core, VideoPlayers* videos, ShotWriter* shots);
    ~SimDriver();
    SimDriver(const SimDriver&) = delete;
    SimDriver& operator=(const SimDriver&) = delete;
    // Handles one command line and returns its answer (no newline).
    std::string handle(const std::string& line);
    // Whether the driver was told to quit.
    bool finished() const { return finished_; }

private:
    nlohmann::ordered_json state() const;
    nlohmann::ordered_json sounds();
    // The `mic PATH` command: the file heard from now on, play along on (afresh) in the shown lesson.
    void mic(const std::string& path);

    App& app_;
    const Game& game_;
    VideoPlayers* videos_;
    ShotWriter* shots_;
    SoundLog log_;
    MicFeed mic_;  // the app's microphone
    bool finished_ = false;
};
