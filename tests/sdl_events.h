/*
 * Each helper returns one filled SDL_Event by value, starting from event(), and leaves SDL's own
 * queue untouched, so the caller decides where it goes.
 */
#pragma once

#include <SDL.h>

// SDL events made by hand, as SDL would deliver them, for tests of the
// input translation and the loop.
namespace sdl_events {

inline SDL_Event event(Uint32 type)
{
    SDL_Event e{};
    e.type = type;
    return e;
}

inline SDL_Event key(Uint32 type, SDL_Scancode code, SDL_Keycode sym, bool repeat = false)
{
    SDL_Event e = event(type);
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// Here which is the button's number; the event's own which field is the mouse's id and takes the
// mouse argument.
inline SDL_Event button(Uint32 type, Uint8 which, int x, int y, Uint32 mouse = 0)
{
    SDL_Event e = event(type);
    e.button.button = which;
    e.button.which = mouse;
    e.button.x = x;
    e.button.y = y;
    return e;
}

inline SDL_Event motion(int x, int y, Uint32 mouse = 0)
{
    SDL_Event e = event(SDL_MOUSEMOTION);
    e.motion.which = mouse;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL gives finger positions as fractions of the window, 0 to 1, not in pixels.
inline SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y)
{
    SDL_Event e = event(type);
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

inline SDL_Event windowEvent(Uint8 what)
{
    SDL_Event e = event(SDL_WINDOWEVENT);
    e.window.event = what;
    return e;
}

}  // namespace sdl_events
