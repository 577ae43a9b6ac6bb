/*
 * Gives a reason in words why drawing would happen on the CPU, or an empty string when nothing
 * points to that. One check reads a GL renderer string, the other looks for device nodes without
 * touching GL.
 */
#include "backends/sdl/software_rasteriser.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

std::string SoftwareRasteriser::named(std::string_view glRenderer)
{
    std::string lower(glRenderer);
    // Lower case makes "SwiftShader" match "swiftshader"; the message keeps the driver's own
    // spelling. The lambda takes unsigned char because tolower is undefined for negative values.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // Words that only CPU rasterisers put in their renderer string.
    static constexpr std::string_view kWords[] = {"llvmpipe", "softpipe", "swrast", "software rasterizer",
        "software renderer", "gdi generic", "swiftshader", "mesa offscreen"};
    for (std::string_view w : kWords)
        if (lower.find(w) != std::string::npos)
            return "GL renderer " + std::string(glRenderer) + " rasterises on the CPU";
    return {};
}

std::string SoftwareRasteriser::noGpuDevice(const std::string& devDir)
{
    namespace fs = std::filesystem;
    // With an error code nothing throws: a missing dri folder gives an end iterator, the loop is
    // skipped, and the search goes on to nvidia0.
    std::error_code ec;
    // Mesa's and the open drivers' nodes, and the closed NVIDIA driver's.
    for (fs::directory_iterator it(fs::path(devDir) / "dri", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string n = it->path().filename().string();
        // "card0" or "renderD128" is enough to return; other entries, such as "by-path", are
        // passed over.
        if (n.rfind("card", 0) == 0 || n.rfind("renderD", 0) == 0)
            return {};
    }
    if (fs::exists(fs::path(devDir) / "nvidia0", ec))
        return {};
    return "no GPU device under " + devDir + "/dri";
}
