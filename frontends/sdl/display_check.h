#pragma once

#include <functional>
#include <string>

// Whether a desktop app can show a window here. On a Linux desktop, with
// neither DISPLAY nor WAYLAND_DISPLAY set, SDL would try what is left (a
// framebuffer console, say) and start where nobody sees it, or fail with a
// reason that does not say why: the app says so itself and ends. A video
// driver named in SDL_VIDEODRIVER (dummy, kmsdrm) is the user's choice and
// passes. Elsewhere there is always a display.
class DisplayCheck {
public:
    // Reads an environment variable: its value, or null when unset.
    using Environment = std::function<const char*(const char*)>;

    // Why there is no display to show a window on, in one line, or empty when there is one.
    static std::string missing(const Environment& env);
};
