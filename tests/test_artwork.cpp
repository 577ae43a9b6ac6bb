/*
 * Checks the built artwork data against the screen map and against the stage's geometry, then
 * feeds the parser broken text. The first two tests each parse the built JSON afresh through one
 * helper, so they share no state. The last works on literal strings and needs no file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/screen_map.h"
#include "assets/artwork.h"

namespace {

Artwork builtArtwork()
{
    // The path is also handed to the parser as the source name for its errors. A file that can't
    // be opened leaves the text empty, which the parser rejects, so the test fails with this path
    // in the message.
    const std::string path = std::string(TABUH_ASSET_DIR) + "/artwork/screens.json";
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return Artwork::parse(ss.str(), path);
}

TEST(Artwork, NamesTheSameScreensAndButtonsAsTheScreenMap)
{
    const Artwork art = builtArtwork();
    std::set<std::string> mapScreens, artScreens;
    for (const auto& s : ScreenMap::all())
        mapScreens.insert(std::string(s.name));
    for (const auto& [name, s] : art.screens())
        artScreens.insert(name);
    EXPECT_EQ(mapScreens, artScreens);
    for (const auto& s : ScreenMap::all()) {
        // The set comparison above doesn't stop the test on a mismatch, so a screen absent from
        // the artwork must be caught here before its buttons are read.
        const Artwork::Screen* a = art.screen(s.name);
        ASSERT_NE(a, nullptr) << s.name;
        std::set<std::string> mapRoles, artRoles;
        for (const auto& b : s.buttons)
            mapRoles.insert(std::string(b.role));
        for (const auto& [role, b] : a->buttons)
            artRoles.insert(role);
        EXPECT_EQ(mapRoles, artRoles) << s.name;
    }
}

TEST(Artwork, EveryButtonIsFingerSizedInsideTheStageAndApartFromTheOthers)
{
    const Artwork art = builtArtwork();
    for (const auto& [name, s] : art.screens()) {
        for (const auto& [role, b] : s.buttons) {
            EXPECT_GE(b.box.w, 64) << name << " / " << role;
            EXPECT_GE(b.box.h, 64) << name << " / " << role;
            EXPECT_GE(b.box.x, 0) << name << " / " << role;
            EXPECT_GE(b.box.y, 0) << name << " / " << role;
            EXPECT_LE(b.box.x + b.box.w, kStageWidth) << name << " / " << role;
            EXPECT_LE(b.box.y + b.box.h, kStageHeight) << name << " / " << role;
            for (const auto& [other, o] : s.buttons) {
                if (other != role) {
                    EXPECT_FALSE(b.box.overlaps(o.box)) << name << ": " << role << " overlaps " << other;
                }
            }
        }
    }
}

TEST(Artwork, CorruptDataIsRejectedWithTheSourceNamed)
{
    // In turn: no text, a cut-off object, screens of the wrong type, a screen without a section,
    // and a button with only part of its box.
    for (const char* bad : {"", "{", "{\"screens\": 3}", "{\"screens\": {\"X\": {\"buttons\": {}}}}",
             "{\"screens\": {\"X\": {\"section\": \"shell\", \"buttons\": {\"a\": {\"x\": 1}}}}}"}) {
        try {
            Artwork::parse(bad, "some/screens.json");
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("some/screens.json"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
