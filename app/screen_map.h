#pragma once

#include <string>
#include <string_view>
#include <vector>

// The sections a screen belongs to; artwork is styled per section.
enum class Section { Shell, Ensembles, Game, Info, Videos };

// What a button does: show a screen, play a stroke sound (a pad), or quit.
enum class ActionKind { Show, Play, Quit };

// One button of a screen: its role (the plain word for what it is for) and
// its one action. For Show the argument is the target screen, for Play the
// stroke sound's name.
struct ButtonDef {
    std::string_view role;
    ActionKind kind;
    std::string_view arg;
};

// One screen of the app and everything it does on entry, in the fixed
// order: set up its video player, create its level, wire its buttons,
// register its Back action. An inert screen has no entry actions at all.
struct ScreenDef {
    std::string_view name;
    Section section = Section::Shell;
    std::vector<ButtonDef> buttons;  // in wiring order
    bool videoPlayer = false;        // entry action 1
    std::string_view level;          // entry action 2: the level id, or empty
    bool backAction = false;         // entry action 4
    std::string_view backTarget;     // the Back action's target; empty: consume only
    bool inert = false;              // no entry actions
};

// The app's screen map: all 74 screens, their buttons and entry actions.
class ScreenMap {
public:
    // The one table of all screens.
    static const std::vector<ScreenDef>& all();
    // The screen of that name, or nullptr.
    static const ScreenDef* find(std::string_view name);
    // The button of that role on the screen, or nullptr.
    static const ButtonDef* findButton(const ScreenDef& screen, std::string_view role);
};

// The number of frames the start-up intro shows before the main menu.
inline constexpr int kIntroFrames = 153;
