#pragma once

#include <cstdlib>
#include <string>

// The test driver that the tests of the driver's process start: the
// executable TABUH_SIM names (another build of the same protocol, such as
// the web driver), by default the desktop tabuh-sim beside the tests.
inline std::string driverUnderTest()
{
    const char* named = std::getenv("TABUH_SIM");
    return named && *named ? std::string(named) : std::string(TABUH_BINARY_DIR) + "/tabuh-sim";
}

// Whether that driver writes shots: TABUH_SIM_SHOTS=1 or 0 says so (0: it
// has no renderer and refuses `shot`); by default, whether this build's
// tabuh-sim has the renderer.
inline bool driverWritesShots()
{
    const char* shots = std::getenv("TABUH_SIM_SHOTS");
    if (shots && *shots)
        return std::string(shots) != "0";
    return TABUH_SIM_RENDERER;
}

// What a driver with no renderer answers to `shot`.
inline const char* const kNoRendererError = "this driver was built without a renderer";
