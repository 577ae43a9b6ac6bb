#pragma once

#include <string_view>

#include "draw/palette.h"

// The look of one section of the app (shell, ensembles, game, info,
// videos): the ground its screens stand on, its panels, its accent and its
// text colour. The artwork names each screen's section.
struct SectionStyle {
    Rgba ground, panel, accent, text;

    // The style of a section by the artwork's name for it; an unknown name gets the shell's.
    static SectionStyle of(std::string_view section);
};
