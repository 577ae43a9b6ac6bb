/*
 * Scans all the arguments into one action, remembering the first option found and reading on, so
 * that a bad argument anywhere still turns the result into an error. The two text functions only
 * build strings; printing them and choosing the exit status is left to the caller.
 */
#include "frontends/sdl/command_line.h"

#include <string_view>

#include "tabuh_version.h"

CommandLine CommandLine::parse(int argc, const char* const* argv)
{
    Action asked = Action::Run;
    for (int i = 1; i < argc; ++i) {
        // A null entry is read as an empty argument, because a string_view must not be built from
        // null; it then ends as an unexpected argument.
        const std::string_view arg = argv[i] ? argv[i] : "";
        Action action;
        if (arg == "--help" || arg == "-h")
            action = Action::Help;
        else if (arg == "--version")
            action = Action::Version;
        else if (arg.size() > 1 && arg[0] == '-')
            return CommandLine(Action::Error, "unknown option '" + std::string(arg) + "' (try --help)");
        else
            return CommandLine(Action::Error, "unexpected argument '" + std::string(arg) + "' (try --help)");
        // Only the first option sticks: "--version --help" gives Version, while "--help foo" still
        // returns Error at foo.
        if (asked == Action::Run)
            asked = action;
    }
    return CommandLine(asked, {});
}

std::string CommandLine::versionText() { return std::string("tabuh ") + kTabuhVersion + "\n"; }

std::string CommandLine::helpText()
{
    return "Usage: tabuh [--help | --version]\n"
           "Learn the instruments of a frame-drum ensemble: play their strokes on pads,\n"
           "catch their rhythms in a game, and watch a video lesson for each.\n"
           "\n"
           "  -h, --help     print this help and exit\n"
           "      --version  print the version and exit\n"
           "\n"
           "Keys: Escape or the mouse's back button is Back (after the intro it never\n"
           "closes the app: leave through Exit on the main menu).\n"
           "Needs a desktop session (DISPLAY or WAYLAND_DISPLAY), or a video driver\n"
           "named in SDL_VIDEODRIVER.\n";
}
