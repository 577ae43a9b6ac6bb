/*
 * Moves the app between screens on taps and Back presses. Show buttons and Back actions with a
 * target both end in showScreen, which tells the hooks of the change and runs the entry actions.
 * wired_ outlasts a visit, so a screen entered once stays wired after it is left.
 */
#include "app/shell.h"

#include <stdexcept>
#include <string>

void Shell::showScreen(std::string_view name)
{
    const ScreenDef* target = ScreenMap::find(name);
    // Checked before anything changes, so an unknown name leaves the current screen and the entry
    // count untouched.
    if (!target)
        throw std::logic_error("no screen named " + std::string(name));
    if (current_)
        hooks_.leaveScreen(*current_);
    current_ = target;
    ++entries_;
    hooks_.enteredScreen(*target);
    // Returning here keeps an inert screen out of wired_, so activate accepts its taps without
    // acting.
    if (target->inert)
        return;
    if (target->videoPlayer)
        hooks_.setUpVideoPlayer(*target);
    if (!target->level.empty())
        hooks_.createLevel(target->level);
    wired_.insert(target->name);
    if (target->backAction)
        registry_.addBackAction(target->name, target->backTarget);
}

bool Shell::isWired(std::string_view role) const
{
    return current_ && wired_.count(current_->name) && ScreenMap::findButton(*current_, role);
}

bool Shell::activate(std::string_view role)
{
    if (!current_)
        return false;
    const ButtonDef* b = ScreenMap::findButton(*current_, role);
    if (!b)
        return false;
    if (!wired_.count(current_->name))
        return true;  // shown but never wired: the tap does nothing
    switch (b->kind) {
    case ActionKind::Show:
        showScreen(b->arg);
        break;
    case ActionKind::Play:
        hooks_.playPad(b->arg);
        break;
    case ActionKind::Quit:
        hooks_.quitApp();
        break;
    }
    return true;
}

bool Shell::onBackKey()
{
    // The list as it stands when the press arrives; actions added while it
    // is handled wait for the next press.
    const std::vector<BackAction> actions = registry_.actions();
    // Targets are shown in turn: with A, empty, B the shell enters A and then B, and stays on B.
    for (const BackAction& a : actions) {
        if (!a.target.empty())
            showScreen(a.target);
    }
    return !actions.empty();
}
