/*
 * Turns level ids into running levels: the record found becomes a CatchLevel that goes on the
 * stage and into levels_. The frame pass, the running check and the container lookup walk that
 * list until endLevels empties it.
 */
#include "game/game.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "game/level_tables.h"

Game::~Game() { endLevels(); }

void Game::prepareLevel(std::string_view levelId)
{
    const LevelDefinition* def = findLevel(levelId);
    // Compared by song, not by level: after Easy_D_Rebana1, preparing Easy_D_Icik asks for
    // nothing, as both play Easy_R1.
    if (!def || std::find(songsReadAhead_.begin(), songsReadAhead_.end(), def->song) != songsReadAhead_.end())
        return;
    songsReadAhead_.push_back(def->song);
    svc_.assets.readAhead(def->song);
}

void Game::createLevel(std::string_view levelId)
{
    const LevelDefinition* def = findLevel(levelId);
    if (!def)
        throw std::invalid_argument("no level named " + std::string(levelId));
    startLevel(*def);
}

CatchLevel& Game::startLevel(const LevelDefinition& definition)
{
    auto level = std::make_shared<CatchLevel>(definition, svc_);
    svc_.stage.addContainer(level);
    levels_.push_back(level);
    return *level;
}

void Game::endLevels()
{
    for (const auto& level : levels_) {
        level->stop();
        svc_.stage.removeContainer(level.get());
    }
    levels_.clear();
}

bool Game::running() const
{
    for (const auto& level : levels_)
        if (level->moving(svc_.clock.nowMs()))
            return true;
    return false;
}

void Game::frame()
{
    // A pass must not start or end a level, since changing levels_ would invalidate this loop's
    // iterators.
    for (const auto& level : levels_)
        level->moveObjects();
}

const CatchLevel* Game::levelIn(const Container& container) const
{
    for (const auto& level : levels_)
        if (level.get() == &container)
            return level.get();
    return nullptr;
}
