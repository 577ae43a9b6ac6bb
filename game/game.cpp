#include "game/game.h"

#include <stdexcept>
#include <string>

#include "game/level_tables.h"

namespace {

using nlohmann::ordered_json;

const char* stateName(CatchLevel::State s)
{
    switch (s) {
    case CatchLevel::State::Playing: return "Playing";
    case CatchLevel::State::Won: return "Won";
    case CatchLevel::State::Lost: return "Lost";
    case CatchLevel::State::Finished: return "Finished";
    }
    return "Playing";
}

ordered_json box(const Picture& p)
{
    ordered_json j;
    j["x"] = p.x();
    j["y"] = p.y();
    j["w"] = p.width();
    j["h"] = p.height();
    return j;
}

}  // namespace

Game::~Game()
{
    endLevels();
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
    auto level = std::make_shared<CatchLevel>(definition, app_);
    app_.stage().addContainer(level);
    levels_.push_back(level);
    return *level;
}

void Game::endLevels()
{
    for (const auto& level : levels_) {
        level->stop();
        app_.stage().removeContainer(level.get());
    }
    levels_.clear();
}

void Game::frame()
{
    for (const auto& level : levels_)
        level->moveObjects();
}

ordered_json Game::describe() const
{
    ordered_json out = ordered_json::array();
    for (const auto& level : levels_) {
        const LevelDefinition& def = level->definition();
        ordered_json j;
        j["id"] = std::string(def.id);
        j["state"] = stateName(level->state());
        j["score"] = level->score;
        j["winScore"] = def.winScore;
        j["catcher"] = box(*level->catcher);
        ordered_json notes = ordered_json::array();
        for (const auto& note : level->objects) {
            ordered_json jn;
            jn["n"] = note.n;
            jn["lane"] = note.lane;
            jn["typestr"] = note.picture->typestr();
            jn["symbol"] = note.picture->asset();
            jn["x"] = note.picture->x();
            jn["y"] = note.picture->y();
            jn["w"] = note.picture->width();
            jn["h"] = note.picture->height();
            notes.push_back(jn);
        }
        j["notes"] = notes;
        j["scoreText"] = {{"shown", level->shows(level->scoreDisplay.get())},
                          {"text", level->scoreDisplay->text()},
                          {"size", level->scoreDisplay->pointSize()}};
        const Picture* overlay = level->overlay();
        j["overlay"] = overlay ? ordered_json(overlay->asset()) : ordered_json(nullptr);
        j["timersPending"] = app_.scheduler().pendingFor(level.get());
        ordered_json stack = ordered_json::array();
        for (const auto& node : level->children())
            stack.push_back(node->stackName());
        j["stack"] = stack;
        out.push_back(j);
    }
    return out;
}
