/*
 * Builds one draw list from back to front, so the order of the calls alone decides what covers
 * what.
 */
#include "looks/scene_builder.h"

#include "game/catch_level.h"
#include "looks/intro_look.h"
#include "looks/level_look.h"
#include "looks/player_look.h"
#include "looks/screen_look.h"

DrawList SceneBuilder::build(const SceneView& view, const VideoPlayers* players)
{
    DrawList list;
    // A playing intro hides the screen even when one is already named; with neither, the list
    // starts at the containers.
    if (auto f = view.introFrame())
        IntroLook::add(list, view, *f);
    else if (!view.currentScreen().empty())
        ScreenLook::add(list, view, view.currentScreen());
    addContainers(list, view);
    if (players)
        PlayerLook::add(list, *players);
    return list;
}

void SceneBuilder::addContainers(DrawList& list, const SceneView& view)
{
    // Read once, so a level's under and over feedback share the same moment.
    const double now = view.nowMs();
    for (const auto& c : view.stage().containers()) {
        const CatchLevel* level = view.levelIn(*c);
        if (level)
            LevelLook::addUnder(list, *level, now, view.pointerX());
        // Other kinds of node add nothing; a container without a level still shows its children.
        for (const auto& node : c->children()) {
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
