#pragma once

#include <string>

#include "app/app.h"
#include "sim/shot_writer.h"

// The test driver's protocol: one command per line, each answered by one
// line of JSON. A command that cannot be read, names a role the current
// screen lacks, or carries a number out of range is answered with
// "ok": false and an error, and changes nothing.
class SimDriver {
public:
    SimDriver(App& app, ShotWriter* shots) : app_(app), shots_(shots) {}
    // Handles one command line and returns its answer (no newline).
    std::string handle(const std::string& line);
    // Whether the driver was told to quit.
    bool finished() const { return finished_; }

private:
    nlohmann::ordered_json state() const;
    nlohmann::ordered_json sounds();

    App& app_;
    ShotWriter* shots_;
    bool finished_ = false;
};
