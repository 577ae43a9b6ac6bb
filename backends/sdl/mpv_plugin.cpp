// The libmpv video backend as a loadable module: libmpv and the many
// libraries it pulls in are loaded only when the app asks for them (after
// its first frame), not at every start-up.

#include <cstdio>
#include <exception>

#include "backends/sdl/mpv_video_backend.h"

extern "C" __attribute__((visibility("default"))) VideoBackend* tabuhCreateMpvBackend(char* error, std::size_t size)
{
    try {
        return new MpvVideoBackend();
    } catch (const std::exception& e) {
        std::snprintf(error, size, "%s", e.what());
        return nullptr;
    }
}
