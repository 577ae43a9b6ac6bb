#pragma once

#include <string>
#include <string_view>
#include <vector>

// One registered Back action: its owner (the screen that registered it) and
// the screen it shows, or none (it only consumes the key press).
struct BackAction {
    std::string owner;
    std::string target;
};

// The app-wide, ordered list of Back actions. An action is appended the
// first time its owner is entered and never moves or leaves; the list lives
// for the whole run.
class BackRegistry {
public:
    // Appends the owner's action unless it is already registered.
    void addBackAction(std::string_view owner, std::string_view target);
    // The actions in registration order.
    const std::vector<BackAction>& actions() const { return actions_; }
    // Whether any action is registered (from then on the Back key is consumed).
    bool empty() const { return actions_.empty(); }

private:
    std::vector<BackAction> actions_;
};
