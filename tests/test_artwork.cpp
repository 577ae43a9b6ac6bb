/*
 * Holds the built artwork file to the app's screen map and to the stage's bounds, then feeds the
 * parser damaged JSON. The first two tests read the real screens.json through one helper; the last
 * two hand Artwork::parse short texts made on the spot, under a made-up source name that the error
 * must repeat. Each test parses for itself, so they share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/screen_map.h"
#include "assets/artwork.h"

namespace {

// A file that fails to open is not checked for here: the stream then yields an empty text, which
// parse has to refuse with this path in its message, as the corrupt data test demands.
Artwork builtArtwork()
{
    const std::string path = std::string(TABUH_ASSET_DIR) + "/artwork/screens.json";
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return Artwork::parse(ss.str(), path);
}

TEST(Artwork, NamesTheSameScreensAndButtonsAsTheScreenMap)
{
    const Artwork art = builtArtwork();
    // Sets make the comparison blind to order, and a name found on one side only fails it in
    // either direction.
    std::set<std::string> mapScreens, artScreens;
    for (const auto& s : ScreenMap::all())
        mapScreens.insert(std::string(s.name));
    for (const auto& [name, s] : art.screens())
        artScreens.insert(name);
    EXPECT_EQ(mapScreens, artScreens);
    for (const auto& s : ScreenMap::all()) {
        const Artwork::Screen* a = art.screen(s.name);
        // The mismatch above is only an EXPECT, so the loop can reach a screen the artwork lacks;
        // stopping here keeps the null pointer from being used below.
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
            // Touching the edge is allowed: a button 64 wide at x = kStageWidth - 64 still passes.
            EXPECT_LE(b.box.x + b.box.w, kStageWidth) << name << " / " << role;
            EXPECT_LE(b.box.y + b.box.h, kStageHeight) << name << " / " << role;
            for (const auto& [other, o] : s.buttons) {
                // A box overlaps itself, so the button's own role is skipped. Every other pair is
                // compared twice, once from each side.
                if (other != role) {
                    EXPECT_FALSE(b.box.overlaps(o.box)) << name << ": " << role << " overlaps " << other;
                }
            }
        }
    }
}

TEST(Artwork, CorruptDataIsRejectedWithTheSourceNamed)
{
    // The texts fail at ever deeper levels: nothing at all, an unclosed object, screens that is a
    // number, a screen without a section, a button with only an x.
    for (const char* bad : {"", "{", "{\"screens\": 3}", "{\"screens\": {\"X\": {\"buttons\": {}}}}",
             "{\"screens\": {\"X\": {\"section\": \"shell\", \"buttons\": {\"a\": {\"x\": 1}}}}}"}) {
        try {
            Artwork::parse(bad, "some/screens.json");
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const std::runtime_error& e) {
            // Only a std::runtime_error is caught, so an exception of an unrelated type leaves the
            // test and fails it.
            EXPECT_NE(std::string(e.what()).find("some/screens.json"), std::string::npos) << e.what();
        }
    }
}

// Every number the looks read is checked before it is used: the message
// names the file and the field, and nothing out of range is converted.
TEST(Artwork, NumbersOutOfRangeAreRejectedNamingTheField)
{
    struct Case {
        const char* text;   // a text's fields after its box
        const char* field;  // what the message names
    };
    // The message quotes the value as JSON prints it, so 1e10 comes back as 10000000000.0 while -5
    // stays as written; a string is named by its type alone. 3e9 is whole but above 2147483647,
    // the largest 32-bit int.
    const Case cases[] = {
        {"\"size\": 1e10", "screens.X.texts[0].size is 10000000000.0"},
        {"\"size\": -5", "screens.X.texts[0].size is -5"},
        {"\"size\": 0", "screens.X.texts[0].size is 0"},
        {"\"size\": 3e9", "screens.X.texts[0].size is 3000000000.0"},
        {"\"size\": 18.5", "screens.X.texts[0].size is 18.5"},
        {"\"size\": \"big\"", "screens.X.texts[0].size is string"},
        {"\"size\": 18, \"w\": 1e300", "screens.X.texts[0].w is 1e+300"},
        {"\"size\": 18, \"x\": -1e10", "screens.X.texts[0].x is -10000000000.0"},
        {"\"size\": 18, \"h\": 0", "screens.X.texts[0].h is 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Later keys of a JSON object replace earlier ones of the same name.
        const std::string json = std::string(
                                     "{\"screens\": {\"X\": {\"section\": \"shell\", \"texts\": [{\"text\": "
                                     "\"a\", \"x\": 1, \"y\": 2, \"w\": 30, \"h\": 20, ") +
                                 c.text + "}]}}}";
        try {
            Artwork::parse(json, "some/screens.json");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("some/screens.json"), std::string::npos) << what;
            EXPECT_NE(what.find(c.field), std::string::npos) << what;
            // The message has to stay on a single line.
            EXPECT_EQ(what.find('\n'), std::string::npos) << what;
        }
    }
    // Valid but for the picture's width of -3. The button's x of -4 must not be what the error
    // reports.
    const std::string good =
        "{\"screens\": {\"X\": {\"section\": \"shell\", \"texts\": [{\"text\": \"a\", \"x\": 1, "
        "\"y\": 2, \"w\": 30, \"h\": 20, \"size\": 22}], \"buttons\": {\"b\": {\"x\": -4, \"y\": "
        "0, \"w\": 64, \"h\": 64, \"pictures\": [{\"name\": \"p\", \"x\": 0, \"y\": 0, \"w\": "
        "-3, \"h\": 9}]}}}}}";
    try {
        Artwork::parse(good, "some/screens.json");
        ADD_FAILURE() << "a picture of width -3 was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("screens.X.buttons.b.pictures[0].w is -3"), std::string::npos) << e.what();
    }
}

}  // namespace
