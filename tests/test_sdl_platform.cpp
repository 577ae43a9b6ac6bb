#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "backends/sdl/sdl_platform.h"
#include "backends/sdl/software_rasteriser.h"

namespace {

// How far the start-up got before it ended, normally or by an error.
struct WayOut {
    const char* name;
    bool audio, window, fonts;
    bool error;
};

const WayOut kWaysOut[] = {
    {"JustStarted", false, false, false, false},
    {"ErrorRightAfterTheStart", false, false, false, true},
    {"AudioOpened", true, false, false, false},
    {"ErrorWithTheAudioOpen", true, false, false, true},
    {"WindowOpened", false, true, false, false},
    {"Everything", true, true, true, false},
    {"ErrorWithEverythingOpen", true, true, true, true},
};

class SdlPlatformTeardown : public testing::TestWithParam<WayOut> {};

// Whatever was opened, every way out closes all of it: no subsystem (audio
// above all) and no font library is left running.
TEST_P(SdlPlatformTeardown, ClosesEverythingOnEveryWayOut)
{
    const auto& c = GetParam();
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    Mixer mixer;  // outlives the device, as in the app
    try {
        SdlPlatform sdl;
        EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
        if (c.audio) {
            sdl.openAudio(mixer);
            EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        }
        if (c.window) {
            sdl.openWindow();
            EXPECT_NE(sdl.renderer(), nullptr);
        }
        if (c.fonts) {
            ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();  // as the renderer does when it first sets text
        }
        if (c.error)
            throw std::runtime_error("a picture cannot be decoded");
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(c.error) << e.what();
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
    EXPECT_EQ(TTF_WasInit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SdlPlatformTeardown, testing::ValuesIn(kWaysOut),
    [](const auto& info) { return std::string(info.param.name); });

// The window's pointer mapping follows its size and its output's: the
// window's centre is the stage's.
TEST(SdlPlatform, MapsTheWindowToTheStage)
{
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SdlPlatform sdl;
    sdl.openWindow();
    int ow = 0, oh = 0;
    sdl.outputSize(ow, oh);
    ASSERT_GT(ow, 0);
    ASSERT_GT(oh, 0);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(SDL_RenderGetWindow(sdl.renderer()), &ww, &wh);
    const PointerMapping::Point centre = sdl.pointerMapping().mouse(ww / 2.0, wh / 2.0);
    EXPECT_NEAR(centre.x, 400, 1.0);
    EXPECT_NEAR(centre.y, 240, 1.0);
}

// The window takes the app's icon from the built assets; bytes that are
// no picture are an error that names the icon, and the window stays as it was.
TEST(SdlPlatform, GivesTheWindowItsIconAndRefusesBytesThatAreNoPicture)
{
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SdlPlatform sdl;
    sdl.openWindow();
    std::ifstream in(std::string(TABUH_ASSET_DIR) + "/icons/tabuh-128.png", std::ios::binary);
    const std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(png.size(), 100u);
    EXPECT_NO_THROW(sdl.setWindowIcon(png));
    const std::vector<std::vector<std::uint8_t>> bad = {{}, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'},
        std::vector<std::uint8_t>(png.begin(), png.begin() + 40)};
    for (const auto& bytes : bad) {
        try {
            sdl.setWindowIcon(bytes);
            ADD_FAILURE() << "no error for " << bytes.size() << " bytes";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("window's icon"), std::string::npos) << e.what();
        }
    }
}

// GL renderer strings as drivers report them: the CPU rasterisers are
// told from GPUs, whatever their case, and a GPU whose name merely
// contains "soft" or "pipe" is not taken for one.
struct GlRendererCase {
    const char* reported;
    bool software;
};

const GlRendererCase kGlRenderers[] = {
    {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
    {"softpipe", true},
    {"Mesa DRI Intel(R) HD Graphics (Software Rasterizer)", true},
    {"Software Rasterizer", true},
    {"GDI Generic", true},
    {"Apple Software Renderer", true},
    {"Google SwiftShader", true},
    {"LLVMPIPE (LLVM 11.0.1, 128 bits)", true},
    {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
    {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", false},
    {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
    {"Mali-G78 (Softbank edition)", false},
    {"PowerVR Rogue GE8320 pipeline", false},
    {"", false},
};

TEST(SoftwareRasteriser, TellsCpuRasterisersFromGpus)
{
    for (const auto& c : kGlRenderers) {
        const std::string why = SoftwareRasteriser::named(c.reported);
        EXPECT_EQ(!why.empty(), c.software) << c.reported;
        if (c.software) {
            EXPECT_NE(why.find(c.reported), std::string::npos) << why;
        }
    }
}

// A device folder tells whether a GPU may be there: a DRM node or the
// NVIDIA driver's, and nothing else, counts.
TEST(SoftwareRasteriser, TellsAGpuDeviceFolderFromOneWithout)
{
    struct Case {
        const char* name;
        std::vector<std::string> files;
        bool gpu;
    };
    const Case cases[] = {
        {"NoDriFolder", {}, false},
        {"AnEmptyDriFolder", {"dri/"}, false},
        {"OnlyTheByPathLinks", {"dri/by-path/"}, false},
        {"ACard", {"dri/card0"}, true},
        {"ARenderNode", {"dri/renderD128"}, true},
        {"TheNvidiaDriver", {"nvidia0"}, true},
        {"OtherDevices", {"null", "snd/", "dri_like"}, false},
    };
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "tabuh_gpu_devices";
    for (const Case& c : cases) {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        for (const std::string& f : c.files) {
            const auto path = root / f;
            if (f.back() == '/') {
                std::filesystem::create_directories(path);
            } else {
                std::filesystem::create_directories(path.parent_path());
                std::ofstream(path).put('x');
            }
        }
        const std::string why = SoftwareRasteriser::noGpuDevice(root.string());
        EXPECT_EQ(why.empty(), c.gpu) << c.name << ": " << why;
    }
    std::filesystem::remove_all(root);
}

// Where SDL has no accelerated renderer at all (the dummy video driver),
// the window still gets one: SDL's software renderer.
// SDL starts without the X input method's compose table (the app takes no
// typed text), but a table the user named is kept.
TEST(SdlPlatform, StartsWithoutAComposeTableUnlessTheUserNamedOne)
{
    struct ComposeCase {
        const char* what;
        const char* before;  // nullptr: not set
        const char* after;
    };
    const ComposeCase cases[] = {
        {"none named", nullptr, "/dev/null"},
        {"the user's own", "/home/someone/.XCompose", "/home/someone/.XCompose"},
    };
    const char* was = std::getenv("XCOMPOSEFILE");
    const std::string saved = was ? was : "";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before)
            setenv("XCOMPOSEFILE", c.before, 1);
        else
            unsetenv("XCOMPOSEFILE");
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        {
            SdlPlatform sdl;
            const char* now = std::getenv("XCOMPOSEFILE");
            ASSERT_NE(now, nullptr);
            EXPECT_STREQ(now, c.after);
        }
    }
    if (was)
        setenv("XCOMPOSEFILE", saved.c_str(), 1);
    else
        unsetenv("XCOMPOSEFILE");
}

TEST(SdlPlatform, FallsBackToTheSoftwareRenderer)
{
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SdlPlatform sdl;
    sdl.openWindow();
    SDL_RendererInfo info{};
    ASSERT_EQ(SDL_GetRendererInfo(sdl.renderer(), &info), 0) << SDL_GetError();
    EXPECT_STREQ(info.name, "software");
}

}  // namespace
