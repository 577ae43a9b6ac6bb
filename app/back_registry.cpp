/*
 * Keeps one Back action per owner: a later call for a known owner changes nothing, even with
 * another target.
 */
#include "app/back_registry.h"

#include <algorithm>

void BackRegistry::addBackAction(std::string_view owner, std::string_view target)
{
    const bool known =
        std::any_of(actions_.begin(), actions_.end(), [owner](const BackAction& a) { return a.owner == owner; });
    if (!known)
        actions_.push_back({std::string(owner), std::string(target)});
}
