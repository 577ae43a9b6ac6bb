/*
 * Decides from environment variables alone whether a window can be shown, so it can run before SDL
 * starts.
 */
#include "frontends/sdl/display_check.h"

namespace {

bool set(const DisplayCheck::Environment& env, const char* name)
{
    // A variable set to an empty string counts as unset.
    const char* value = env(name);
    return value && *value;
}

}  // namespace

std::string DisplayCheck::missing(const Environment& env)
{
#if defined(__linux__) && !defined(__ANDROID__)
    if (set(env, "SDL_VIDEODRIVER") || set(env, "DISPLAY") || set(env, "WAYLAND_DISPLAY"))
        return {};
    return "no display: neither DISPLAY nor WAYLAND_DISPLAY is set (start it in a desktop session)";
#else
    (void)env;
    return {};
#endif
}
