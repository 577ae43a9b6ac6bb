/*
 * Tests the text form of the asset index, then an app loaded from such an index in place of
 * decoded assets. The catalogue tests take the index from a normally loaded app, write it out as
 * text and serve it through a reader that overrides one path, so the second app starts from what
 * the first one measured. The two are then compared by sizes, lengths and playback times, and
 * entries are dropped to see the load refused.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

#include "app/app_core.h"
#include "app_fixture.h"
#include "assets/asset_index.h"
#include "backends/headless/virtual_clock.h"

namespace {

// ---- the text form -----------------------------------------------------------

TEST(AssetIndexText, ReadsWhatItWrites)
{
    AssetIndex a;
    a.pictures["bg_shell"] = {1600, 960};
    a.pictures["C"] = {224, 224};
    a.sounds["Cik"] = {1, 9600};
    a.sounds["Hard"] = {2, 48000 * 90};
    EXPECT_EQ(AssetIndex::parse(a.text(), "x"), a);
    // Parsing and writing again gives the plain form: single spaces, no blank lines, no carriage
    // return.
    EXPECT_EQ(AssetIndex::parse("\n  picture  C 1 2 \r\n\nsound S 2 7\n", "x").text(), "picture C 1 2\nsound S 2 7\n")
        << "blank lines and extra spaces are fine";
}

struct BadCase {
    const char* name;
    const char* text;
    const char* message;  // a part of the error
};

const BadCase kBad[] = {
    {"UnknownKind", "picture C 1 2\nvideo V 1 2\n", "index.txt line 2: expected"},
    {"TooFewWords", "picture C 1\n", "line 1: expected"},
    {"TooManyWords", "sound S 1 2 3\n", "line 1: expected"},
    {"ZeroWidth", "picture C 0 2\n", "bad picture size for C"},
    {"HugePicture", "picture C 16385 2\n", "bad picture size for C"},
    {"NegativeHeight", "picture C 2 -2\n", "bad picture size for C"},
    {"NotANumber", "picture C 2x 2\n", "bad picture size for C"},
    {"AFraction", "sound S 1 2.5\n", "bad sound length for S"},
    {"ThreeChannels", "sound S 3 100\n", "bad sound length for S"},
    {"NoFrames", "sound S 1 0\n", "bad sound length for S"},
    {"ListedTwice", "sound S 1 10\nsound S 1 10\n", "sound S listed twice"},
    {"PictureTwice", "picture P 1 1\npicture P 2 2\n", "picture P listed twice"},
};

class AssetIndexBadTest : public testing::TestWithParam<BadCase> {};

TEST_P(AssetIndexBadTest, NamesTheFileAndTheLine)
{
    try {
        AssetIndex::parse(GetParam().text, "index.txt");
        // FAIL returns from the test at once, so a text that is accepted never reaches the checks
        // of the message.
        FAIL() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("index.txt"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

// The case's name becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Texts, AssetIndexBadTest, testing::ValuesIn(kBad),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a catalogue loaded from the index -------------------------------------

// The built assets' reader, with the index of their own catalogue added
// (or a broken one in its place).
class IndexedReader : public FileAssetReader {
public:
    IndexedReader(std::string index) : FileAssetReader(TABUH_ASSET_DIR), index_(std::move(index)) {}
    // Only read is replaced, so the index has to be fetched through it; readStart and open still
    // go to the built directory.
    std::vector<std::uint8_t> read(const std::string& path) const override
    {
        if (path == AssetCatalogue::indexPath())
            return {index_.begin(), index_.end()};
        return FileAssetReader::read(path);
    }

private:
    std::string index_;
};

// The indexed catalogue has every picture at the same size and every sound
// at the same length as the decoded one, without a sample in memory; the
// app then runs the same, and its playbacks end at the same times.
TEST(AssetIndexCatalogue, KnowsWhatTheDecodedOneKnows)
{
    AppFixture decoded;
    const AssetIndex index = decoded.core.assets().index();
    ASSERT_EQ(index.sounds.size(), AssetCatalogue::strokeNames().size() + AssetCatalogue::songNames().size());
    ASSERT_GT(index.pictures.size(), 20u);

    VirtualClock clock;
    // The clock and the reader are declared before the app that is given them, so they are
    // destroyed after it.
    const IndexedReader reader(index.text());
    AppCore indexed(clock, reader, AppCore::Catalogue::Indexed);
    // The index worked out from the indexed catalogue must equal the one it was loaded from. This
    // also covers the songs, which the loop below leaves out.
    EXPECT_EQ(indexed.assets().index(), index);
    for (const auto& name : AssetCatalogue::strokeNames()) {
        const SoundData& a = decoded.core.assets().newSound(name).data();
        const SoundData& b = indexed.assets().newSound(name).data();
        // With no samples held, the frame count compared next cannot come from the size of pcm.
        EXPECT_TRUE(b.pcm.empty()) << name;
        EXPECT_EQ(b.frames(), a.frames()) << name;
        EXPECT_DOUBLE_EQ(b.lengthMs(), a.lengthMs()) << name;
    }
    for (const auto& name : indexed.assets().pictureNames()) {
        const auto p = indexed.assets().newPicture(name), q = decoded.core.assets().newPicture(name);
        EXPECT_EQ(p->bounds(), q->bounds()) << name;
    }

    // A stroke's playback ends at the same time on both.
    struct Run {
        AppCore& core;
        VirtualClock& clock;
    };
    // Each app runs on its own clock, so moving one leaves the other's playbacks alone.
    for (const Run r : {Run{decoded.core, decoded.clock}, Run{indexed, clock}}) {
        const SoundInstance cik = r.core.assets().newSound("Cik");
        // Times are taken from the clock's present value, so the check does not depend on where
        // either clock stands.
        const double start = r.clock.nowMs(), length = cik.data().lengthMs();
        // Keeps length - 1 well after the start, so the first look falls within the playback.
        ASSERT_GT(length, 10.0);
        cik.play();
        // Looks 1 ms either side of the end: a stroke of 200 ms must still play at 199 and be gone
        // at 201.
        r.clock.setMs(start + length - 1);
        EXPECT_EQ(r.core.audio().playing().size(), 1u);
        r.clock.setMs(start + length + 1);
        EXPECT_TRUE(r.core.audio().playing().empty());
    }
}

// An index that lacks a name the app needs stops the load, naming it.
TEST(AssetIndexCatalogue, AMissingNameIsAnError)
{
    AppFixture decoded;
    AssetIndex index = decoded.core.assets().index();
    struct Case {
        const char* drop;
        bool sound;
    };
    // Two sounds, a stroke and a song, and two pictures, each dropped alone from a fresh copy of
    // the full index. A name not in the index would erase nothing; the load would then succeed and
    // be reported as a failure.
    for (const Case c : {Case{"Cik", true}, Case{"Hard", true}, Case{"Catcher", false}, Case{"bg_shell", false}}) {
        AssetIndex lacking = index;
        if (c.sound)
            lacking.sounds.erase(c.drop);
        else
            lacking.pictures.erase(c.drop);
        VirtualClock clock;
        const IndexedReader reader(lacking.text());
        try {
            // The refusal has to come from the constructor, before the app is used.
            AppCore core(clock, reader, AppCore::Catalogue::Indexed);
            ADD_FAILURE() << "loaded without " << c.drop;
        } catch (const std::runtime_error& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find(std::string(c.sound ? "lacks the sound " : "lacks the picture ") + c.drop),
                std::string::npos)
                << m;
            EXPECT_NE(m.find("asset_index.txt"), std::string::npos) << m;
        }
    }
}

}  // namespace
