#include "frontends/sdl/frame_loop.h"

#include <SDL.h>

#include <cmath>

void FrameLoop::run(const Display& display)
{
    while (!app_.quitRequested()) {
        takeEvents(pacer_.waitMs(), display);
        if (app_.quitRequested())
            break;
        if (!backTrapSet_ && app_.backTrapped()) {
            // From the main menu's first entry on, the Back key never leaves the app.
            SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
            backTrapSet_ = true;
        }
        const bool draw = pacer_.turn();
        if (display.eachTurn)
            display.eachTurn();
        if (!draw)
            continue;
        display.show();
        if (pacer_.drawn() && display.firstShown)
            display.firstShown();
    }
}

void FrameLoop::takeEvents(double waitMs, const Display& display)
{
    SDL_Event e;
    const int timeout = timeoutMs(waitMs);
    bool have = timeout > 0 ? SDL_WaitEventTimeout(&e, timeout) : SDL_PollEvent(&e);
    while (have) {
        pacer_.noteEvent();
        InputTranslator::deliver(input_.translate(e, display.pointerMapping()), app_);
        if (app_.quitRequested())
            return;
        have = SDL_PollEvent(&e);
    }
}

int FrameLoop::timeoutMs(double waitMs)
{
    // Rounded up to whole ms: rounded down, the last part of each wait (up
    // to a ms before every frame) would be spent looking for events again
    // and again until the frame fell due.
    return waitMs > 0.5 ? int(std::ceil(waitMs)) : 0;
}
