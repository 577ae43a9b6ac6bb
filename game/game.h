#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "game/catch_level.h"
#include "game/level_definition.h"
#include "game/level_host.h"
#include "game/level_services.h"

// The catch game as the app shell sees it: a level screen's entry creates
// its level from the record of its id and shows it above everything on
// the stage; every display frame runs the pass of every running level;
// leaving the screen ends its level (timers, pass, own sounds, pictures).
class Game : public LevelHost {
public:
    // The game reaches the app only through these services.
    explicit Game(LevelServices services) : svc_(std::move(services)) {}
    // Ends every level still running.
    ~Game() override;

    // Asks for the level's song to be read ahead from its file, once per run
    // and song (the pages stay in or are on their way); an unknown id does nothing.
    void prepareLevel(std::string_view levelId) override;
    // Creates the level of that id from its record and shows it; throws std::invalid_argument for an unknown id.
    void createLevel(std::string_view levelId) override;
    // Creates a level from any record and shows it (tests and benchmarks use their own records).
    CatchLevel& startLevel(const LevelDefinition& definition);
    // Ends every running level: cancels its timers, stops its own sounds, takes it off the stage.
    void endLevels() override;
    // Runs the per-frame pass of every running level, oldest level first.
    void frame() override;
    // Whether a level's picture changes by itself (an ended level's still end picture does not).
    bool running() const override;
    const CatchLevel* levelIn(const Container& container) const override;

    // The running levels, oldest first.
    const std::vector<std::shared_ptr<CatchLevel>>& levels() const { return levels_; }

private:
    const LevelServices svc_;
    std::vector<std::shared_ptr<CatchLevel>> levels_;
    std::vector<std::string_view> songsReadAhead_;  // a level record's song names, asked for already
};
