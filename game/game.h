#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/level_host.h"
#include "game/catch_level.h"
#include "game/level_definition.h"

// The catch game as the app shell sees it: a level screen's entry creates
// its level from the record of its id and shows it above everything on
// the stage; every display frame runs the pass of every running level;
// leaving the screen ends its level (timers, pass, own sounds, pictures).
class Game : public LevelHost {
public:
    explicit Game(App& app) : app_(app) {}
    // Ends every level still running.
    ~Game() override;

    // Creates the level of that id from its record and shows it; throws std::invalid_argument for an unknown id.
    void createLevel(std::string_view levelId) override;
    // Creates a level from any record and shows it (tests and benchmarks use their own records).
    CatchLevel& startLevel(const LevelDefinition& definition);
    // Ends every running level: cancels its timers, stops its own sounds, takes it off the stage.
    void endLevels() override;
    // Runs the per-frame pass of every running level, oldest level first.
    void frame() override;
    // The running levels in the test driver's "levels" form.
    nlohmann::ordered_json describe() const override;
    bool running() const override { return !levels_.empty(); }

    // The running levels, oldest first.
    const std::vector<std::shared_ptr<CatchLevel>>& levels() const { return levels_; }

private:
    App& app_;
    std::vector<std::shared_ptr<CatchLevel>> levels_;
};
