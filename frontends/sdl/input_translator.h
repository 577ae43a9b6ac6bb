#pragma once

#include <SDL.h>

#include <string>

#include "services/finger_ids.h"
#include "services/pointer_mapping.h"

class App;

// Turns SDL's input events into the app's platform-neutral input. The
// left mouse button and every finger become pointer down, move and up at
// stage coordinates, each with a finger id of its own (the mouse is finger
// 0, each touch a new id from 1 on), and the mouse leaving the window
// leaves nothing under it; the Back key and the mouse's back
// button (and, on a desktop, Escape) become Back; closing the window ends
// the app; other keys go by name. Key repeats are dropped, and so are the
// mouse events SDL makes up from touches: the fingers come on their own.
class InputTranslator {
public:
    // One input for the app, or none.
    struct Action {
        enum class Kind { None, PointerDown, PointerMove, PointerUp, PointerLeave, Back, Key, Quit };
        Kind kind = Kind::None;
        int finger = 0;
        double x = 0.0, y = 0.0;  // stage units
        std::string key;          // the key's name (Kind::Key; Kind::Back from Escape: "Escape")
    };

    // escapeIsBack: whether Escape is the Back key too (a desktop).
    explicit InputTranslator(bool escapeIsBack) : escapeIsBack_(escapeIsBack) {}

    // What an event means to the app, with positions mapped to the stage.
    Action translate(const SDL_Event& e, const PointerMapping& mapping);
    // Hands an action to the app.
    static void deliver(const Action& a, App& app);
    // Fingers down now.
    std::size_t fingersDown() const { return fingers_.size(); }

private:
    Action finger(const SDL_TouchFingerEvent& f, Action::Kind kind, const PointerMapping& mapping);

    bool escapeIsBack_;
    FingerIds fingers_;  // SDL's ids of the fingers down to ours
};
