#pragma once

#include <string>
#include <utility>

// What the desktop app is asked for on its command line: with no
// arguments it runs; --version and --help print and end at once, before
// anything else starts. Any other argument is a usage error, named in one
// line; nothing runs.
class CommandLine {
public:
    enum class Action { Run, Version, Help, Error };

    // Reads the arguments after the program's name; the first of --help
    // (-h) and --version decides, unless an argument is not one of them.
    static CommandLine parse(int argc, const char* const* argv);

    Action action() const { return action_; }
    // For Error: what is wrong, in one line (the program's name not included).
    const std::string& error() const { return error_; }

    // The line --version prints, "tabuh " and the version.
    static std::string versionText();
    // What --help prints: the usage, the options and the keys.
    static std::string helpText();

private:
    CommandLine(Action action, std::string error) : action_(action), error_(std::move(error)) {}

    Action action_;
    std::string error_;
};
