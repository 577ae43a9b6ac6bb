#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontends/sdl/install_layout.h"

namespace {

namespace fs = std::filesystem;

// A prefix of its own under the temporary folder, removed at the end:
// <root>/bin is where the executable would be.
class InstallLayoutTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/')
                c = '_';  // a parameterised test's name
        root_ = fs::temp_directory_path() / ("tabuh-layout-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(root_);
        fs::create_directories(bin());
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path bin() const { return root_ / "bin"; }
    // Makes a folder under the prefix hold the assets' marker file.
    void holdAssets(const std::string& relative) const
    {
        const fs::path marker = root_ / relative / InstallLayout::kMarker;
        fs::create_directories(marker.parent_path());
        std::ofstream(marker) << "{}";
    }
    std::string at(const std::string& relative) const { return (root_ / relative).lexically_normal().string(); }

    fs::path root_;
};

// Which folders hold the assets, and what is picked.
struct LayoutCase {
    const char* name;
    std::vector<std::string> holding;  // folders under the prefix that hold the assets
    bool installed;                    // the layout expected
    const char* assets;                // the asset folder expected, under the prefix
    const char* module;                // the module expected, under the prefix
};

const LayoutCase kLayouts[] = {
    {"BuildTree", {"bin/assets"}, false, "bin/assets/", "bin/libtabuh-video.so"},
    {"Installed", {"share/tabuh"}, true, "share/tabuh/", "lib/tabuh/libtabuh-video.so"},
    // A build tree wins over an install beside it.
    {"BuildTreeFirst", {"bin/assets", "share/tabuh"}, false, "bin/assets/", "bin/libtabuh-video.so"},
    // Some other folder of the prefix holding the assets is not where the install puts them.
    {"ElsewhereIsNotInstalled", {"share/tabuh/assets"}, false, nullptr, nullptr},
};

class InstallLayoutPick : public InstallLayoutTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(InstallLayoutPick, FindsTheAssetsAndTheModule)
{
    const auto& c = GetParam();
    for (const auto& h : c.holding)
        holdAssets(h);
    if (!c.assets) {
        EXPECT_THROW(InstallLayout::find(bin(), "../share/tabuh", "../lib/tabuh/libtabuh-video.so"),
            std::runtime_error);
        return;
    }
    const InstallLayout l = InstallLayout::find(bin(), "../share/tabuh", "../lib/tabuh/libtabuh-video.so");
    EXPECT_EQ(l.installed(), c.installed);
    EXPECT_EQ(l.assetRoot(), at(c.assets));
    EXPECT_EQ(l.modulePath(), at(c.module));
}

INSTANTIATE_TEST_SUITE_P(Folders, InstallLayoutPick, testing::ValuesIn(kLayouts),
    [](const auto& info) { return std::string(info.param.name); });

// The folder that SDL names for the executable ends with a slash; the
// paths found are the same either way.
TEST_F(InstallLayoutTest, ATrailingSlashOnTheExecutablesFolderChangesNothing)
{
    holdAssets("share/tabuh");
    const InstallLayout l =
        InstallLayout::find(bin().string() + "/", "../share/tabuh", "../lib/tabuh/libtabuh-video.so");
    EXPECT_EQ(l.assetRoot(), at("share/tabuh/"));
    EXPECT_EQ(l.modulePath(), at("lib/tabuh/libtabuh-video.so"));
}

// The install's folders may be given as absolute paths (a packager's
// choice of data and library folders outside the prefix).
TEST_F(InstallLayoutTest, AbsoluteInstallFoldersAreTakenAsGiven)
{
    holdAssets("data/tabuh");
    const InstallLayout l = InstallLayout::find(bin(), root_ / "data/tabuh", root_ / "modules/libtabuh-video.so");
    EXPECT_TRUE(l.installed());
    EXPECT_EQ(l.assetRoot(), at("data/tabuh/"));
    EXPECT_EQ(l.modulePath(), at("modules/libtabuh-video.so"));
}

// Other relative paths than the usual ones are followed as given.
TEST_F(InstallLayoutTest, OtherRelativeInstallFoldersAreFollowed)
{
    holdAssets("usr/share/games/tabuh");
    fs::create_directories(root_ / "usr/games");
    const InstallLayout l =
        InstallLayout::find(root_ / "usr/games", "../share/games/tabuh", "../lib/games/tabuh/libtabuh-video.so");
    EXPECT_TRUE(l.installed());
    EXPECT_EQ(l.assetRoot(), at("usr/share/games/tabuh/"));
    EXPECT_EQ(l.modulePath(), at("usr/lib/games/tabuh/libtabuh-video.so"));
}

// Neither place holding the assets is an error that names both places,
// however near either came to holding them.
TEST_F(InstallLayoutTest, NoAssetsNamesBothPlacesTried)
{
    struct Near {
        const char* name;
        void (*make)(const fs::path& root);
    };
    const Near nears[] = {
        {"nothing at all", [](const fs::path&) {}},
        {"empty asset folders",
            [](const fs::path& r) {
                fs::create_directories(r / "bin/assets");
                fs::create_directories(r / "share/tabuh");
            }},
        {"assets without their artwork data",
            [](const fs::path& r) {
                fs::create_directories(r / "bin/assets/sounds");
                fs::create_directories(r / "share/tabuh/pictures");
            }},
        {"a folder where the data file should be",
            [](const fs::path& r) {
                fs::create_directories(r / "bin/assets" / InstallLayout::kMarker);
                fs::create_directories(r / "share/tabuh" / InstallLayout::kMarker);
            }},
    };
    for (const Near& n : nears) {
        SCOPED_TRACE(n.name);
        fs::remove_all(root_);
        fs::create_directories(bin());
        n.make(root_);
        try {
            InstallLayout::find(bin(), "../share/tabuh", "../lib/tabuh/libtabuh-video.so");
            ADD_FAILURE() << "a layout without assets was accepted";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(at("bin/assets/")), std::string::npos) << what;
            EXPECT_NE(what.find(at("share/tabuh/")), std::string::npos) << what;
            EXPECT_NE(what.find(InstallLayout::kMarker), std::string::npos) << what;
        }
    }
}

}  // namespace
