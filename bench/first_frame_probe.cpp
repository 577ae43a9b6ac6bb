// Preloaded into the real app (LD_PRELOAD) to measure the time from the
// process's start to its first frame presented: wraps SDL_RenderPresent
// and, on the first call, prints the time since the process started (from
// the kernel's start time of the process) to standard error. With
// TABUH_PRESENT_LOG set to a file, it also appends the process's age at
// every present to it, one line each, for frame rates.

#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

namespace {

double processAgeMs()
{
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    // Field 22 (starttime, in clock ticks since boot) follows the command name in parentheses.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 22; ++i)
        rest >> field;
    const double startTicks = std::stod(field);
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const double nowMs = boot.tv_sec * 1000.0 + boot.tv_nsec / 1e6;
    return nowMs - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer)
{
    static bool first = true;
    using Present = void (*)(SDL_Renderer*);
    static Present real = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    real(renderer);
    static std::FILE* log = [] {
        const char* path = std::getenv("TABUH_PRESENT_LOG");
        return path ? std::fopen(path, "w") : nullptr;
    }();
    if (log) {
        std::fprintf(log, "%.2f\n", processAgeMs());
        std::fflush(log);
    }
    if (first) {
        first = false;
        std::fprintf(stderr, "first frame presented %.1f ms after the process started\n", processAgeMs());
    }
}
