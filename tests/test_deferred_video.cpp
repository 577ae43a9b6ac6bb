#include <gtest/gtest.h>

#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "backends/headless/virtual_clock.h"
#include "backends/sdl/deferred_video_backend.h"
#include "video/video_players.h"

namespace {

namespace fs = std::filesystem;

// The video player's module loads late; one that cannot be had leaves the
// lesson in the error state with a message instead of ending the app.
TEST(DeferredVideo, AMissingModuleGivesTheErrorState)
{
    DeferredVideoBackend b("/nonexistent/libtabuh-video.so");
    b.warm();
    b.load(std::string(TABUH_ASSET_DIR) + "/videos/Rebana.mp4");
    b.update();
    EXPECT_NE(b.status().error.find("cannot be loaded"), std::string::npos) << b.status().error;
    EXPECT_FALSE(b.status().loaded);
    EXPECT_EQ(b.frame(64, 36).pixels, nullptr);
}

TEST(DeferredVideo, TheBuiltModuleOpensALesson)
{
    DeferredVideoBackend b(std::string(TABUH_BINARY_DIR) + "/libtabuh-video.so");
    b.warm();
    b.load(std::string(TABUH_ASSET_DIR) + "/videos/Rebana.mp4");
    // mpv opens files asynchronously: poll its state, bounded.
    for (int i = 0; i < 2000 && !b.status().loaded && b.status().error.empty(); ++i) {
        b.update();
        SDL_Delay(5);
    }
    EXPECT_TRUE(b.status().error.empty()) << b.status().error;
    EXPECT_TRUE(b.status().loaded);
    EXPECT_GT(b.status().durationS, 20.0);
}

// The module and libmpv stay out of the process on the menus; entering the
// lessons' section starts them in the background, and the first lesson
// then opens with the backend that was made there.
TEST(DeferredVideo, TheModuleLoadsWhenTheLessonsComeNearAndNotBefore)
{
    const std::string path = std::string(TABUH_BINARY_DIR) + "/libtabuh-video.so";
    auto inProcess = [&] {
        void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (h)
            dlclose(h);
        return h != nullptr;
    };
    if (inProcess())
        GTEST_SKIP() << "an earlier test of this process loaded the module (ctest runs each test alone)";
    DeferredVideoBackend b(path);
    VirtualClock clock;
    VideoPlayers players(b, clock, std::string(TABUH_ASSET_DIR) + "/videos");
    for (const char* menu : {"MainMenu", "GameMenu", "MediumMenu", "InfoMenu", "EnsembleMenu", "ExitConfirm"}) {
        players.screenEntered(menu);
        EXPECT_FALSE(b.asked()) << menu;
    }
    EXPECT_FALSE(inProcess()) << "nothing of the video module on the menus";
    players.screenEntered("VideoIntro");
    EXPECT_TRUE(b.asked());
    players.screenEntered("VideoMenu");  // warming again changes nothing
    players.setUp("TamVideo");
    EXPECT_TRUE(inProcess());
    for (int i = 0; i < 2000 && !b.status().loaded && b.status().error.empty(); ++i) {
        players.frame();
        SDL_Delay(5);
    }
    EXPECT_TRUE(b.status().error.empty()) << b.status().error;
    EXPECT_TRUE(b.status().loaded);
}

// What the loader itself says of a path, asked on this thread.
std::string loaderReason(const std::string& path)
{
    if (void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        dlclose(h);
        return "";
    }
    const char* why = dlerror();
    return why ? why : "";
}

struct BadModule {
    std::string name;
    bool exists;           // whether a file of that name is written
    std::string contents;  // what it holds
};

struct BadModuleCase {
    BadModule module;
    bool loadedEarly;  // loaded on the worker thread (after the first frame), or at first use
};

class DeferredVideoBadModule : public testing::TestWithParam<BadModuleCase> {};

// A module that cannot be loaded shows the loader's own reason (which
// names the file and what is wrong with it) in the player, whichever
// thread loaded it.
TEST_P(DeferredVideoBadModule, ReportsTheLoadersReason)
{
    const auto& c = GetParam();
    const fs::path dir = fs::temp_directory_path() / ("tabuh-module-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / c.module.name).string();
    if (c.module.exists)
        std::ofstream(path, std::ios::binary) << c.module.contents;
    const std::string reason = loaderReason(path);
    ASSERT_FALSE(reason.empty()) << path << " loads: the case needs a file that does not";

    DeferredVideoBackend b(path);
    if (c.loadedEarly)
        b.warm();
    VirtualClock clock;
    VideoPlayers players(b, clock, std::string(TABUH_ASSET_DIR) + "/videos");
    players.setUp("RebanaVideo");  // an autostarting lesson
    players.frame();
    const std::string error = players.errorMessage();
    EXPECT_NE(error.find("the video player cannot be loaded"), std::string::npos) << error;
    EXPECT_NE(error.find(reason), std::string::npos) << error << "\nlacks the loader's reason: " << reason;
    EXPECT_FALSE(b.status().loaded);
    EXPECT_TRUE(b.status().paused);
    EXPECT_EQ(b.frame(64, 36).pixels, nullptr);
    fs::remove_all(dir);
}

// Each fails in the loader for a reason of its own.
const BadModule kBadModules[] = {
    {"missing.so", false, ""}, {"empty.so", true, ""},  // too short to be anything
    {"text.so", true, "a text file, not a shared object, though long enough to hold an ELF header\n"},
    {"foreign.so", true,
        std::string("\x7f"
                    "ELF\x02\x01\x01",
            7) +
            std::string(100, '\0')},  // an ELF header of an unknown version
};

std::vector<BadModuleCase> badModuleCases()
{
    std::vector<BadModuleCase> cases;
    for (const BadModule& m : kBadModules)
        for (bool early : {true, false})
            cases.push_back({m, early});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Files, DeferredVideoBadModule, testing::ValuesIn(badModuleCases()), [](const auto& info) {
    const std::string& name = info.param.module.name;
    return name.substr(0, name.find('.')) + (info.param.loadedEarly ? "_LoadedEarly" : "_LoadedAtFirstUse");
});

// A module cut short (a broken copy, a full disk) would be mapped past the
// end of its file and end the process at its first touch: it is named as
// damaged in the player instead, and the app goes on.
TEST(DeferredVideo, ATruncatedModuleIsNamedAsDamaged)
{
    const fs::path built = fs::path(TABUH_BINARY_DIR) / "libtabuh-video.so";
    const fs::path dir = fs::temp_directory_path() / ("tabuh-truncated-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (std::uintmax_t size : {1000, 4096, 20000}) {
        SCOPED_TRACE(size);
        const fs::path path = dir / ("cut" + std::to_string(size) + ".so");
        fs::copy_file(built, path, fs::copy_options::overwrite_existing);
        fs::resize_file(path, size);
        for (bool early : {true, false}) {
            DeferredVideoBackend b(path.string());
            if (early)
                b.warm();
            VirtualClock clock;
            VideoPlayers players(b, clock, std::string(TABUH_ASSET_DIR) + "/videos");
            players.setUp("RebanaVideo");
            players.frame();
            const std::string error = players.errorMessage();
            EXPECT_NE(error.find("the video player cannot be loaded"), std::string::npos) << error;
            EXPECT_NE(error.find(path.string() + " is damaged"), std::string::npos) << error;
            EXPECT_FALSE(b.status().loaded);
        }
    }
    fs::remove_all(dir);
}

// A shared object that loads but is not the video module says so, with the
// loader's reason for the missing entry point.
TEST(DeferredVideo, ASharedObjectWithoutTheBackendSaysSo)
{
    DeferredVideoBackend b("libm.so.6");
    b.warm();
    b.load(std::string(TABUH_ASSET_DIR) + "/videos/Rebana.mp4");
    const std::string& error = b.status().error;
    EXPECT_NE(error.find("libm.so.6 has no backend"), std::string::npos) << error;
    EXPECT_NE(error.find("tabuhCreateMpvBackend"), std::string::npos) << error;
    EXPECT_FALSE(b.status().loaded);
}

}  // namespace
