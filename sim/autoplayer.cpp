/*
 * Plays a level by aiming the pointer once before each display frame and then letting the app run
 * that frame; both loops stop early when the app asks to quit.
 */
#include "sim/autoplayer.h"

Autoplayer::Autoplayer(App& app, const CatchLevel& level, Plan plan) : app_(app), level_(level), plan_(std::move(plan))
{
}

void Autoplayer::steer()
{
    const Picture& catcher = *level_.catcher;
    const CatchLevel::Note* target = nullptr;
    for (const auto& note : level_.objects) {
        // A note whose top is below the catcher's bottom can no longer be caught.
        if (note.picture->y() >= catcher.y() + catcher.height())
            continue;
        // y grows downwards, so the largest y is the lowest note; the strict comparison keeps the
        // earlier note on a tie.
        if (!target || note.picture->y() > target->picture->y())
            target = &note;
    }
    if (!target)
        return;
    if (plan_ && !plan_(target->n)) {
        app_.setPointerX(kParkedX);
        return;
    }
    const Picture& p = *target->picture;
    // A note at x 100, 40 wide, and a catcher 60 wide give 100 + 20 - 30 = 90, the left edge that
    // centres the catcher.
    app_.setPointerX(p.x() + p.width() / 2 - catcher.width() / 2);
}

void Autoplayer::playUntil(double t)
{
    while (app_.nextFrameMs() <= t && !app_.quitRequested()) {
        steer();
        app_.runFrames(1);
    }
    app_.advanceTo(t);
}

void Autoplayer::playOut(double limitMs)
{
    while (level_.state() == CatchLevel::State::Playing && app_.nextFrameMs() <= limitMs && !app_.quitRequested()) {
        steer();
        app_.runFrames(1);
    }
}
