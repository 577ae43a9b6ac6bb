/*
 * Builds the stage's draw list back to front, so the order of the calls decides what covers what.
 */
#include "scene/scene_builder.h"

#include "game/catch_level.h"
#include "scene/intro_look.h"
#include "scene/level_look.h"
#include "scene/player_look.h"
#include "scene/screen_look.h"

DrawList SceneBuilder::build(const App& app, const VideoPlayers* players)
{
    DrawList list;
    // A running intro replaces the screen's look; with neither, the containers are still added.
    if (auto f = app.introFrame())
        IntroLook::add(list, app, *f);
    else if (const ScreenDef* s = app.shell().current())
        ScreenLook::add(list, app, *s);
    addContainers(list, app);
    if (players)
        PlayerLook::add(list, *players);
    return list;
}

void SceneBuilder::addContainers(DrawList& list, const App& app)
{
    // Read once, so the feedback of all levels fades against the same moment.
    const double now = app.clock().nowMs();
    for (const auto& c : app.stage().containers()) {
        // Null for a container of another kind, which still gets its pictures and texts but no
        // feedback.
        const auto* level = dynamic_cast<const CatchLevel*>(c.get());
        if (level)
            LevelLook::addUnder(list, *level, now, app.pointerX());
        for (const auto& node : c->children()) {
            // A child that is neither a Picture nor a TextBox is skipped.
            if (auto* p = dynamic_cast<const Picture*>(node.get()))
                list.picture(p->asset(), p->bounds());
            else if (auto* t = dynamic_cast<const TextBox*>(node.get()))
                list.text(
                    {t->text(), t->box(), t->pointSize(), t->bold(), palette::kSkin, TextAlign::Left, false, true});
        }
        if (level)
            LevelLook::addOver(list, *level, now);
    }
}
