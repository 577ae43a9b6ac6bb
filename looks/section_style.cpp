/*
 * Picks a section's four colours by exact, case-sensitive name; each row lists them in the
 * struct's order: ground, panel, accent, text.
 */
#include "looks/section_style.h"

SectionStyle SectionStyle::of(std::string_view section)
{
    using namespace palette;
    if (section == "ensembles")
        return {kTeal900, kTeal700, kTeal300, kSkin};
    if (section == "info")
        return {kSlate900, kSlate700, kCoral, kSkin};
    if (section == "videos")
        return {kInk, kPlum700, kPlum, kSkin};
    return {kIndigo900, kIndigo700, kSaffron, kSkin};  // the shell and the game
}
