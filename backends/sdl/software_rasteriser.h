#pragma once

#include <string>
#include <string_view>

// Tells a GPU from a GL driver that rasterises on the CPU (Mesa's llvmpipe
// and softpipe, the old swrast, Windows' and macOS's generic software GL),
// by the GL renderer string the driver reports. On such a driver SDL's own
// software renderer draws the same pictures with one thread instead of
// several, and without mapping a compiler library.
class SoftwareRasteriser {
public:
    // Why a GL renderer string names a software rasteriser ("llvmpipe (LLVM 15...)"), or empty for a GPU.
    static std::string named(std::string_view glRenderer);
    // On a Linux desktop, why no GPU can be there (no device node for one
    // under devDir, normally /dev), or empty if one may be: then the GL
    // driver, which would only load its CPU rasteriser, is not even tried.
    static std::string noGpuDevice(const std::string& devDir);
};
