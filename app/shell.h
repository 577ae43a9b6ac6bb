#pragma once

#include <set>
#include <string>
#include <string_view>

#include "app/back_registry.h"
#include "app/screen_map.h"
#include "app/shell_hooks.h"

// The app shell: owns the one current screen, switches screens with their
// entry actions in the fixed order, wires buttons (idempotently: one tap
// runs a button's action once however often its screen was entered), runs
// button actions, and routes the Back key through the BackRegistry.
class Shell {
public:
    explicit Shell(ShellHooks& hooks) : hooks_(hooks) {}
    // Switches to the named screen and runs its entry actions.
    void showScreen(std::string_view name);
    // The current screen, or nullptr while the intro plays.
    const ScreenDef* current() const { return current_; }
    // Runs the action of the current screen's button with that role, if
    // that button is wired; false if the screen has no such button.
    bool activate(std::string_view role);
    // Whether the current screen's button of that role is wired (acts).
    bool isWired(std::string_view role) const;
    // One key-down of the Back key; true if the press was consumed.
    bool onBackKey();
    // The Back actions registered so far.
    const BackRegistry& backRegistry() const { return registry_; }
    // Number of screen entries so far (each showScreen counts one).
    long entries() const { return entries_; }

private:
    ShellHooks& hooks_;
    const ScreenDef* current_ = nullptr;
    std::set<std::string_view> wired_;  // screens whose buttons are wired
    BackRegistry registry_;
    long entries_ = 0;
};
