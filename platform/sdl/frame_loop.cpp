/*
 * Each turn waits for input or the next due time, delivers the queued events to the app, advances
 * it to the clock and draws if the policy agrees; a quit from input skips the rest.
 */
#include "platform/sdl/frame_loop.h"

#include <SDL.h>

void FrameLoop::run(const Display& display)
{
    while (!app_.quitRequested()) {
        takeEvents(policy_.waitMs(app_.clock().nowMs(), app_.nextFrameMs(), app_.scheduler().nextDue(), app_.animating()),
                   display);
        if (app_.quitRequested())
            break;
        if (!backTrapSet_ && app_.backTrapped()) {
            // From the main menu's first entry on, the Back key never leaves the app.
            SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
            backTrapSet_ = true;
        }
        const double now = app_.clock().nowMs();
        // Must come before advanceTo, which would otherwise have the whole backlog to run after a
        // long stall.
        app_.dropFramesBefore(now - kStallMs);
        const long frames = app_.advanceTo(now);
        if (!policy_.shouldDraw(frames, app_.animating(), app_.shell().entries()))
            continue;
        // Read before drawn() records this drawing.
        const bool first = !policy_.drawnOnce();
        display.show();
        policy_.drawn(app_.shell().entries(), app_.animating());
        if (first && display.firstShown)
            display.firstShown();
    }
}

void FrameLoop::takeEvents(double waitMs, const Display& display)
{
    SDL_Event e;
    // int() drops the fraction, so 16.7 waits 16 ms; 0.5 or less only polls.
    bool have = waitMs > 0.5 ? SDL_WaitEventTimeout(&e, int(waitMs)) : SDL_PollEvent(&e);
    while (have) {
        policy_.noteEvent();
        InputTranslator::deliver(input_.translate(e, display.pointerMapping()), app_);
        if (app_.quitRequested())
            return;
        have = SDL_PollEvent(&e);
    }
}
