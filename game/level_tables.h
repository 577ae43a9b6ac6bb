#pragma once

#include <span>
#include <string_view>

#include "game/level_definition.h"

// The 24 level records of the three tiers, in the order of their menus
// (Easy, then Medium, then Hard).
std::span<const LevelDefinition> allLevels();

// The record whose id that is, or nullptr.
const LevelDefinition* findLevel(std::string_view id);
