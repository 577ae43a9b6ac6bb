#pragma once

#include <functional>

#include "app/app.h"
#include "app/frame_pacer.h"
#include "frontends/sdl/input_translator.h"
#include "services/pointer_mapping.h"

// The app's loop on SDL, on the app's own thread: it sleeps until the
// next display frame, timer or input (as the redraw policy says), hands
// each event to the app through the input translator, runs the timers and
// frames that fell due on the app's clock, and then, if the policy says so,
// has the picture drawn and shown. Drawing comes after the logic and never
// changes the app's state. The loop ends when the app quits.
class FrameLoop {
public:
    // What the loop needs of the window it runs in.
    struct Display {
        // How pointer positions map to the stage, for the window as it is now.
        std::function<PointerMapping()> pointerMapping;
        // Draws the app's state and shows it; what it throws ends the loop.
        std::function<void()> show;
        // Called once, after the first picture is shown (may be empty).
        std::function<void()> firstShown;
        // Called after every turn of the loop, drawn or not (may be empty).
        std::function<void()> eachTurn;
    };

    FrameLoop(App& app, InputTranslator input) : app_(app), input_(std::move(input)), pacer_(app) {}

    // Runs until the app quits.
    void run(const Display& display);
    // What decides the sleeps and redraws.
    const RedrawPolicy& policy() const { return pacer_.policy(); }
    // The whole ms SDL is to wait for events when the loop may wait waitMs (0: only look).
    static int timeoutMs(double waitMs);

private:
    // Takes the events that arrive within waitMs (at least the ones queued
    // now); stops early once the app quits.
    void takeEvents(double waitMs, const Display& display);

    App& app_;
    InputTranslator input_;
    FramePacer pacer_;
    bool backTrapSet_ = false;
};
