#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "assets/artwork.h"
#include "services/stage.h"

class CatchLevel;

// What the looks read to draw the stage, and nothing more: the intro's
// frame or the current screen with its buttons and how each shows the
// pointer, the pads' strikes, the stage's containers with the level each
// one shows, the pointer and the clock's time. Read-only: a look changes
// nothing it sees. The app is one; a test can be another.
class SceneView {
public:
    // How a button shows the pointer: held down by a finger (or the mouse)
    // that is still on it, under the mouse, or neither.
    enum class ButtonFeel { Idle, Hovered, Pressed };

    virtual ~SceneView() = default;
    // The intro's frame (1..153) while it plays, or none.
    virtual std::optional<int> introFrame() const = 0;
    // The shown screen's name; empty before the first screen.
    virtual std::string_view currentScreen() const = 0;
    // A screen's button roles in wiring order (none for an unknown screen).
    virtual std::vector<std::string_view> buttonRoles(std::string_view screen) const = 0;
    // The screens' artwork.
    virtual const Artwork& artwork() const = 0;
    // How a button of the current screen shows the pointer.
    virtual ButtonFeel buttonFeel(std::string_view role) const = 0;
    // Time (app clock) at which a pad of the current screen was last struck.
    virtual std::optional<double> padStruckAt(std::string_view role) const = 0;
    // The app clock's time now.
    virtual double nowMs() const = 0;
    // The pointer's x, in stage units.
    virtual double pointerX() const = 0;
    // The stage, whose containers lie over the screen, bottom first.
    virtual const Stage& stage() const = 0;
    // The running level a container of the stage shows, or nullptr.
    virtual const CatchLevel* levelIn(const Container& container) const = 0;
};
