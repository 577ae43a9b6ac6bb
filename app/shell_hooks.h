#pragma once

#include <string_view>

struct ScreenDef;

// What the shell asks of the rest of the app while it switches screens and
// runs button actions: the video players, the levels, the pads and the
// platform's exit. The shell itself only knows the screen map.
class ShellHooks {
public:
    virtual ~ShellHooks() = default;
    // The screen is being left for another (or entered again).
    virtual void leaveScreen(const ScreenDef& screen) = 0;
    // A screen has just become the current one (before its entry actions).
    virtual void enteredScreen(const ScreenDef& screen) = 0;
    // First entry action of a screen with a video player.
    virtual void setUpVideoPlayer(const ScreenDef& screen) = 0;
    // Second entry action of a level screen: create and show its level.
    virtual void createLevel(std::string_view levelId) = 0;
    // A pad's action: play its stroke sound.
    virtual void playPad(std::string_view sound) = 0;
    // The quit button: end the app at once.
    virtual void quitApp() = 0;
};
