/*
 * Checks two decisions made before the app starts: what its arguments ask for, and whether the
 * environment offers a display for a window. Both are table-driven: a row holds the input and the
 * expected outcome, and one parameterised body runs it through the parser or the display check.
 * Failures must come back as a single line of text, while success must leave that text empty. The
 * environment is a list in the row, so the real variables of the machine play no part.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/sdl/command_line.h"
#include "frontends/sdl/display_check.h"

namespace {

using Action = CommandLine::Action;

// The argument array dies with this call, so the returned CommandLine must not keep the argv
// pointer it was given.
CommandLine parse(std::vector<const char*> args)
{
    // Argument 0 is the program's name by convention: a row of {"-h"} reaches the parser as
    // "tabuh", "-h" with a count of 2.
    args.insert(args.begin(), "tabuh");
    return CommandLine::parse(int(args.size()), args.data());
}

struct ArgsCase {
    std::vector<const char*> args;
    Action action;
    std::string error;  // for Error: a part of the message
};

class CommandLineCases : public testing::TestWithParam<ArgsCase> {};

TEST_P(CommandLineCases, DecidesWhatTheAppDoes)
{
    const ArgsCase& c = GetParam();
    const CommandLine line = parse(c.args);
    EXPECT_EQ(line.action(), c.action);
    if (c.action == Action::Error) {
        // A substring match, so the message may say more around the expected part.
        EXPECT_NE(line.error().find(c.error), std::string::npos) << line.error();
        EXPECT_EQ(line.error().find('\n'), std::string::npos) << "one line";
    } else {
        EXPECT_TRUE(line.error().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Args, CommandLineCases,
    testing::Values(ArgsCase{{}, Action::Run, ""}, ArgsCase{{"--version"}, Action::Version, ""},
        ArgsCase{{"--help"}, Action::Help, ""}, ArgsCase{{"-h"}, Action::Help, ""},
        // The first of the two decides.
        ArgsCase{{"--version", "--help"}, Action::Version, ""}, ArgsCase{{"-h", "--version"}, Action::Help, ""},
        // Anything else is an error, even beside a good option.
        ArgsCase{{"--verbose"}, Action::Error, "unknown option '--verbose'"},
        ArgsCase{{"-v"}, Action::Error, "unknown option '-v'"},
        ArgsCase{{"--version", "--fullscreen"}, Action::Error, "unknown option '--fullscreen'"},
        ArgsCase{{"song.ogg"}, Action::Error, "unexpected argument 'song.ogg'"},
        ArgsCase{{"--help", "x"}, Action::Error, "unexpected argument 'x'"},
        ArgsCase{{""}, Action::Error, "unexpected argument ''"},
        ArgsCase{{"-"}, Action::Error, "unexpected argument '-'"}));

TEST(CommandLine, VersionIsTheProjectsOnOneLine)
{
    // The exact match also pins the closing newline, which is part of the text itself.
    EXPECT_EQ(CommandLine::versionText(), std::string("tabuh ") + TABUH_PROJECT_VERSION + "\n");
}

TEST(CommandLine, HelpNamesTheOptionsAndTheBackKeys)
{
    const std::string help = CommandLine::helpText();
    for (const char* word : {"--help", "--version", "Escape", "back button"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
    EXPECT_EQ(help.back(), '\n');
}

struct EnvCase {
    std::vector<std::pair<const char*, const char*>> env;
    bool display;
};

class DisplayCases : public testing::TestWithParam<EnvCase> {};

TEST_P(DisplayCases, TellsWhetherAWindowCanBeShown)
{
    const EnvCase& c = GetParam();
    const auto env = [&](const char* name) -> const char* {
        for (const auto& [key, value] : c.env)
            if (std::string(key) == name)
                return value;
        // Null for an absent name, as getenv gives, keeps an unset variable distinct from one set
        // to "".
        return nullptr;
    };
    // An empty result means a window can be shown; otherwise it holds the reason.
    const std::string why = DisplayCheck::missing(env);
    if (c.display) {
        EXPECT_TRUE(why.empty()) << why;
    } else {
        EXPECT_NE(why.find("no display"), std::string::npos) << why;
        EXPECT_EQ(why.find('\n'), std::string::npos) << "one line";
    }
}

INSTANTIATE_TEST_SUITE_P(Env, DisplayCases,
    testing::Values(EnvCase{{}, false}, EnvCase{{{"DISPLAY", ":0"}}, true},
        EnvCase{{{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        EnvCase{{{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}}, true},
        // Set but empty is as good as unset.
        EnvCase{{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, false},
        // A driver the user named is theirs to choose.
        EnvCase{{{"SDL_VIDEODRIVER", "dummy"}}, true}, EnvCase{{{"SDL_VIDEODRIVER", "kmsdrm"}}, true},
        EnvCase{{{"SDL_VIDEODRIVER", ""}}, false},
        // Other variables do not make a display.
        EnvCase{{{"XDG_SESSION_TYPE", "x11"}, {"TERM", "xterm"}}, false}));

}  // namespace
