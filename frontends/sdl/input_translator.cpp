/*
 * Turns one SDL event at a time into an Action, which deliver() then hands to the app as a single
 * kind of call. The finger ids are state kept between events, so each event should be translated
 * once and in the order it came.
 */
#include "frontends/sdl/input_translator.h"

#include "app/app.h"

namespace {

using Action = InputTranslator::Action;
using Kind = Action::Kind;

Action only(Kind kind)
{
    Action a;
    a.kind = kind;
    return a;
}

Action pointer(Kind kind, int finger, PointerMapping::Point p) { return {kind, finger, p.x, p.y, {}}; }

}  // namespace

Action InputTranslator::translate(const SDL_Event& e, const PointerMapping& mapping)
{
    switch (e.type) {
    case SDL_QUIT:
        return only(Kind::Quit);
    case SDL_KEYDOWN: {
        // Dropped before the Back checks too, so holding Back or Escape down steps back once only.
        if (e.key.repeat)
            return {};
        const SDL_Scancode code = e.key.keysym.scancode;
        if (code == SDL_SCANCODE_AC_BACK)
            return only(Kind::Back);
        if (escapeIsBack_ && code == SDL_SCANCODE_ESCAPE)
            return {Kind::Back, 0, 0.0, 0.0, "Escape"};  // a player in full screen takes it first
        // Back and Escape are matched by scancode, the key's place on the keyboard, while other
        // keys are named by keycode, which follows the user's layout.
        return {Kind::Key, 0, 0.0, 0.0, SDL_GetKeyName(e.key.keysym.sym)};
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID)
            return {};
        // Only the press steps back; the release gives None, or one click would go back twice.
        if (e.button.button == SDL_BUTTON_X1)
            return only(e.type == SDL_MOUSEBUTTONDOWN ? Kind::Back : Kind::None);
        if (e.button.button != SDL_BUTTON_LEFT)
            return {};
        return pointer(e.type == SDL_MOUSEBUTTONDOWN ? Kind::PointerDown : Kind::PointerUp, 0,
            mapping.mouse(e.button.x, e.button.y));
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID)
            return {};
        return pointer(Kind::PointerMove, 0, mapping.mouse(e.motion.x, e.motion.y));
    case SDL_WINDOWEVENT:
        return only(e.window.event == SDL_WINDOWEVENT_LEAVE ? Kind::PointerLeave : Kind::None);
    case SDL_FINGERDOWN:
        return finger(e.tfinger, Kind::PointerDown, mapping);
    case SDL_FINGERMOTION:
        return finger(e.tfinger, Kind::PointerMove, mapping);
    case SDL_FINGERUP:
        return finger(e.tfinger, Kind::PointerUp, mapping);
    default:
        return {};
    }
}

Action InputTranslator::finger(const SDL_TouchFingerEvent& f, Kind kind, const PointerMapping& mapping)
{
    // The id is looked up before up() lets go of it, so the PointerUp action still carries the
    // same finger as its down and moves.
    const Action a = pointer(kind, fingers_.down(f.fingerId), mapping.finger(f.x, f.y));
    if (kind == Kind::PointerUp)
        fingers_.up(f.fingerId);
    return a;
}

void InputTranslator::deliver(const Action& a, App& app)
{
    switch (a.kind) {
    case Kind::None:
        break;
    case Kind::PointerDown:
        app.pointerDown(a.finger, a.x, a.y);
        break;
    case Kind::PointerMove:
        app.pointerMove(a.finger, a.x, a.y);
        break;
    case Kind::PointerUp:
        app.pointerUp(a.finger, a.x, a.y);
        break;
    case Kind::PointerLeave:
        app.pointerLeft();
        break;
    case Kind::Back:
        // The Back key and the mouse's back button come with no key name and go straight to
        // backKey(). Escape is offered to keyDown() first, and becomes Back only when that returns
        // false.
        if (a.key.empty() || !app.keyDown(a.key))
            app.backKey();
        break;
    case Kind::Key:
        app.keyDown(a.key);
        break;
    case Kind::Quit:
        app.quit();
        break;
    }
}
