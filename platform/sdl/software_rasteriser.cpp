/*
 * Recognises a CPU rasteriser by searching the lower-cased renderer string for known words, and
 * returns a sentence quoting the original spelling, or an empty string when no word occurs.
 */
#include "platform/sdl/software_rasteriser.h"

#include <algorithm>
#include <cctype>

std::string SoftwareRasteriser::named(std::string_view glRenderer)
{
    std::string lower(glRenderer);
    // Takes unsigned char because std::tolower is undefined for negative char values.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // Words that only CPU rasterisers put in their renderer string.
    static constexpr std::string_view kWords[] = {"llvmpipe", "softpipe", "swrast", "software rasterizer",
        "software renderer", "gdi generic", "swiftshader", "mesa offscreen"};
    for (std::string_view w : kWords)
        if (lower.find(w) != std::string::npos)
            return "GL renderer " + std::string(glRenderer) + " rasterises on the CPU";
    return {};
}
