/*
 * Taps pads with simulated fingers on a virtual clock and compares the rendered sound with the
 * loaded strokes, then checks the catalogue and a start with damaged assets. PadRig joins the app,
 * its clock and a headless mixer, so a touch can be followed through three views: the logged sound
 * events, the audio service's list of playbacks and the mixer's recording. Tests move time on with
 * wait, then call catchUp before they read the recording or the voice count. The exact sample
 * comparisons rely on the catalogue's sounds peaking no higher than the mixer's threshold, which a
 * test here checks too.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/screen_map.h"
#include "app_fixture.h"
#include "audio/mixer.h"
#include "backends/headless/headless_mixer.h"
#include "seed_tables.h"

namespace {

// The whole app on the virtual clock with the headless mixer rendering its sound.
struct PadRig : AppFixture {
    // Declared in the derived rig, so it is built after the fixture's clock and core and destroyed
    // before them. The destructor detaches it from the audio while it still exists; otherwise the
    // core would be left with a dangling mixer.
    HeadlessMixer mixer{clock};
    PadRig() { core.audio().attach(&mixer); }
    ~PadRig() { core.audio().attach(nullptr); }

    // From start-up to a pad screen, by the buttons a user taps.
    void enter(const std::string& page, const std::string& instrument)
    {
        // A failed ASSERT in here returns from enter only, not from the calling test, so a test
        // that depends on the screen has to check it afterwards.
        finishIntro();
        ASSERT_TRUE(app.tapRole("ensembles"));
        ASSERT_TRUE(app.tapRole("next"));
        ASSERT_TRUE(app.tapRole(page));
        ASSERT_TRUE(app.tapRole(instrument));
    }
    // Lets time pass on the app's clock (frames and timers run).
    void wait(double ms) { app.advanceTo(clock.nowMs() + ms); }
    // The centre of the current screen's button of that role.
    std::pair<double, double> centre(const std::string& role) const
    {
        // ASSERT needs a function returning void, so a missing button is reported with EXPECT and
        // the point falls back to (-1, -1).
        const auto r = app.buttonRect(role);
        EXPECT_TRUE(r.has_value()) << role;
        return r ? std::pair{r->x + r->w / 2, r->y + r->h / 2} : std::pair{-1.0, -1.0};
    }
    // A finger goes down on the button of that role.
    void touch(int finger, const std::string& role)
    {
        const auto [x, y] = centre(role);
        app.pointerDown(finger, x, y);
    }
    // The same finger lifts where it went down.
    void lift(int finger, const std::string& role)
    {
        // The centre is looked up again on the current screen, so the screen must not change
        // between touch and lift.
        const auto [x, y] = centre(role);
        app.pointerUp(finger, x, y);
    }
    // Names of the "play" events since the last call; other events are kept in others.
    std::vector<std::string> plays()
    {
        // Taking the events empties the log, which is why tests call plays() once after entering a
        // screen and ignore the result: it drops what the navigation logged.
        std::vector<std::string> out;
        for (const auto& e : sounds.take()) {
            if (e.op == "play")
                out.push_back(e.name);
            else
                others.push_back(e.op);
        }
        return out;
    }
    std::vector<std::string> playingNames()
    {
        // Reads the audio service's own list, in its order, with one entry per playback: a pad
        // struck twice appears twice.
        std::vector<std::string> out;
        for (const auto& p : core.audio().playing())
            out.push_back(p.name);
        return out;
    }
    // Whether the recording from its start holds exactly the sound's samples
    // (on both channels) and silence after them, over frames frames.
    ::testing::AssertionResult recordedIs(const SoundData& s, std::size_t frames) const
    {
        // The recording is interleaved stereo, two floats per frame. A recording that is too short
        // fails here rather than being read past its end, so callers must wait long enough for the
        // frames they ask for.
        const auto& rec = mixer.recorded();
        if (rec.size() < 2 * frames)
            return ::testing::AssertionFailure() << "only " << rec.size() / 2 << " frames recorded";
        for (std::size_t f = 0; f < frames; ++f) {
            // A mono sound is expected on both sides, a stereo one as its own pairs. In a stereo
            // sound of 3 frames, frame 2 compares rec[4] with sample 4 and rec[5] with sample 5,
            // and from frame 3 on both must be 0. The floats are compared exactly, so any gain or
            // second voice fails.
            const float want = f < s.frames() ? s.sample(f * std::size_t(s.channels)) : 0.0f;
            if (rec[2 * f] != want || rec[2 * f + 1] != (s.channels == 1     ? want
                                                            : f < s.frames() ? s.sample(2 * f + 1)
                                                                             : 0.0f))
                return ::testing::AssertionFailure()
                       << s.name << ": frame " << f << " is " << rec[2 * f] << ", want " << want;
        }
        return ::testing::AssertionSuccess();
    }
    // Grows with each call of plays() and is not cleared by it, so an empty list covers every
    // event taken so far.
    std::vector<std::string> others;
};

// A pad screen as a user reaches it: the role of its page's button on the
// ensemble menu and of its instrument's button on that page, with its pads'
// strokes in wiring order.
struct PadScreen {
    std::string screen, page, instrument;
    std::vector<std::string> strokes;
};

const std::vector<PadScreen>& padScreens()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const std::vector<PadScreen> t = [] {
        std::vector<PadScreen> out;
        // The roles to tap are looked up by the screen they show: first the page from the ensemble
        // menu, then the instrument from that page.
        for (const auto& p : seed::padScreens())
            out.push_back(
                {p.screen, seed::roleShowing("EnsembleMenu", p.page), seed::roleShowing(p.page, p.screen), p.pads});
        return out;
    }();
    return t;
}

// ---- [SECTION] Every pad ---------------------------------------------------

class EveryPad : public testing::TestWithParam<PadScreen> {};

// Each pad is followed from touch to silence on one rig, so a pad must leave nothing sounding that
// could mix into the next one's recording.
TEST_P(EveryPad, SoundsItsStrokeOnTouchDownFromTheFirstSample)
{
    const PadScreen& p = GetParam();
    PadRig rig;
    ASSERT_FALSE(p.page.empty());
    ASSERT_FALSE(p.instrument.empty());
    rig.enter(p.page, p.instrument);
    ASSERT_EQ(rig.screen(), p.screen);
    // The screen wires exactly these pads, in this order, before its page buttons.
    const ScreenDef* def = rig.app.shell().current();
    std::vector<std::string> pads;
    for (const auto& b : def->buttons)
        if (b.kind == ActionKind::Play)
            pads.push_back(std::string(b.arg));
    EXPECT_EQ(pads, p.strokes);

    rig.plays();
    for (const auto& stroke : p.strokes) {
        rig.wait(2000);  // the last stroke has ended
        ASSERT_TRUE(rig.playingNames().empty());
        // Started before the touch with no wait between them, so frame 0 of the recording must be
        // the stroke's first sample; any delay would shift every comparison.
        rig.mixer.startRecording();
        const double at = rig.clock.nowMs();
        rig.touch(1, stroke);
        EXPECT_EQ(rig.plays(), std::vector<std::string>{stroke}) << "touch-down";
        EXPECT_EQ(rig.app.padStruckAt(stroke), at);
        rig.lift(1, stroke);
        EXPECT_TRUE(rig.plays().empty()) << "a release plays nothing more";
        EXPECT_EQ(rig.screen(), p.screen);
        // The clock has not moved since the touch, so the stroke must still be listed: lifting the
        // finger does not end it.
        EXPECT_EQ(rig.playingNames(), std::vector<std::string>{stroke});

        const SoundData& data = rig.core.assets().newSound(stroke).data();
        // The extra 50 ms leaves room for the silence checked after the stroke; at 48 kHz it is
        // exactly the 2400 frames added below.
        rig.wait(data.lengthMs() + 50);
        rig.mixer.catchUp();
        EXPECT_TRUE(rig.recordedIs(data, data.frames() + 2400));
    }
    EXPECT_TRUE(rig.others.empty());
}

// The screen's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(PadScreens, EveryPad, testing::ValuesIn(padScreens()),
    [](const auto& info) { return info.param.screen; });

TEST(Pads, TheDriversTapPlaysLikeAFinger)
{
    PadRig rig;
    rig.enter("page A", "Icik");
    rig.plays();
    ASSERT_TRUE(rig.app.tapRole("Cik"));
    EXPECT_EQ(rig.plays(), std::vector<std::string>{"Cik"});
    EXPECT_EQ(rig.screen(), "IcikPadsA");
}

TEST(Pads, InertPadsBPlaysNothingAndOnlyBackLeavesIt)
{
    PadRig rig;
    rig.enter("page B", "fifth instrument");
    ASSERT_EQ(rig.screen(), "InertPadsB");
    rig.plays();
    // A grid of taps 25 apart: y runs from 5 to 455 and x from 5 to 780, giving 19 rows of 32
    // points, 608 taps in all.
    for (double y = 5; y < 480; y += 25)
        for (double x = 5; x < 800; x += 25) {
            rig.app.pointerDown(1, x, y);
            rig.app.pointerUp(1, x, y);
        }
    for (const char* role : {"page A", "page B", "page C"}) {
        rig.app.tapRole(role);  // drawn, but not wired: nothing happens
        EXPECT_EQ(rig.screen(), "InertPadsB") << role;
    }
    // Gives a sound started late by a timer the chance to show up before the checks.
    rig.wait(500);
    EXPECT_TRUE(rig.plays().empty());
    EXPECT_TRUE(rig.playingNames().empty());
    EXPECT_EQ(rig.screen(), "InertPadsB");
    EXPECT_TRUE(rig.app.backKey());
    EXPECT_NE(rig.screen(), "InertPadsB");
}

// ---- [SECTION] Playbacks overlap and outlive their screen ------------------

TEST(Pads, TwoQuickTapsOnOnePadOverlapAndTheFirstPlaysToItsEnd)
{
    PadRig rig;
    rig.enter("page A", "Rebana");
    const double len = rig.core.assets().newSound("Rebana_dung").data().lengthMs();
    rig.plays();
    rig.touch(1, "Rebana_dung");
    rig.lift(1, "Rebana_dung");
    rig.wait(60);
    rig.touch(1, "Rebana_dung");
    rig.lift(1, "Rebana_dung");
    EXPECT_EQ(rig.plays(), (std::vector<std::string>{"Rebana_dung", "Rebana_dung"}));
    EXPECT_EQ(rig.playingNames(), (std::vector<std::string>{"Rebana_dung", "Rebana_dung"}));
    // With a stroke of 500 ms the clock now stands at 499 after the first tap, so both still play.
    // Two ms later it is at 501: the first has ended, and the second, begun at 60, lasts until
    // 560.
    rig.wait(len - 60 - 1);  // 1 ms before the first one's end
    EXPECT_EQ(rig.playingNames().size(), 2u);
    rig.wait(2);
    EXPECT_EQ(rig.playingNames(), std::vector<std::string>{"Rebana_dung"});
    rig.mixer.catchUp();
    // The mixer's voices must agree with the audio service's list, which is kept apart from them.
    EXPECT_EQ(rig.mixer.mixer().activeVoices(), 1u);
    EXPECT_TRUE(rig.others.empty()) << "nothing was stopped";
}

TEST(Pads, TwoFingersOnTwoPadsSoundTogether)
{
    PadRig rig;
    rig.enter("page C", "Jidor");
    rig.plays();
    rig.touch(1, "BasSteal_Deg");
    rig.touch(2, "BasBanjari_Dung");
    EXPECT_EQ(rig.plays(), (std::vector<std::string>{"BasSteal_Deg", "BasBanjari_Dung"}));
    EXPECT_EQ(rig.playingNames(), (std::vector<std::string>{"BasSteal_Deg", "BasBanjari_Dung"}));
    rig.wait(100);
    rig.mixer.catchUp();
    EXPECT_EQ(rig.mixer.mixer().activeVoices(), 2u);
    // The fingers lift only after both voices were counted, and lifting them must start no further
    // stroke.
    rig.lift(1, "BasSteal_Deg");
    rig.lift(2, "BasBanjari_Dung");
    EXPECT_TRUE(rig.plays().empty());
}

TEST(Pads, AStrokeGoesOnWhenAPageButtonFollowsAtOnce)
{
    PadRig rig;
    rig.enter("page A", "Tamborin");
    rig.plays();
    rig.mixer.startRecording();
    rig.touch(1, "Ser");
    rig.lift(1, "Ser");
    ASSERT_TRUE(rig.app.tapRole("page B"));
    EXPECT_EQ(rig.screen(), "EnsemblePageB");
    EXPECT_EQ(rig.playingNames(), std::vector<std::string>{"Ser"});
    const SoundData& ser = rig.core.assets().newSound("Ser").data();
    // Half a length, then a whole one: the second wait ends half a length past the stroke's end,
    // which leaves time for the silent frames compared below.
    rig.wait(ser.lengthMs() * 0.5);
    EXPECT_EQ(rig.playingNames(), std::vector<std::string>{"Ser"});
    rig.wait(ser.lengthMs());
    rig.mixer.catchUp();
    EXPECT_TRUE(rig.recordedIs(ser, ser.frames() + 100));
    EXPECT_TRUE(rig.others.empty()) << "leaving a pad screen stops nothing";
}

TEST(Pads, StopAllEndsPadPlaybacksAndALaterTapIsHeard)
{
    PadRig rig;
    rig.enter("page A", "Ketipung");
    rig.touch(1, "Ketipung_Duk");
    rig.touch(2, "Ketipung_Tung");
    rig.wait(30);
    rig.core.audio().stopAll();  // what a level does at its win or loss
    // Recording starts after the stop, so it holds only the fade and what follows. The playback
    // list is empty at once, though the mixer still sounds the fade.
    rig.mixer.startRecording();
    EXPECT_TRUE(rig.playingNames().empty());
    rig.wait(300);
    rig.mixer.catchUp();
    // The two strokes fade out over the mixer's fade, then nothing sounds.
    const auto& faded = rig.mixer.recorded();
    // A first sample other than zero shows that the strokes fade instead of being cut off.
    EXPECT_NE(faded[0], 0.0f);
    // The index counts floats, two per frame, so the silence is checked from frame kFadeFrames on.
    // ASSERT ends the test at the first wrong sample instead of reporting thousands.
    for (std::size_t i = 2 * Mixer::kFadeFrames; i < faded.size(); ++i)
        ASSERT_EQ(faded[i], 0.0f) << i;
    rig.mixer.startRecording();
    // Fingers 1 and 2 were never lifted, so the new strike uses a third one.
    rig.touch(3, "Ketipung_Tung");
    const SoundData& tung = rig.core.assets().newSound("Ketipung_Tung").data();
    rig.wait(tung.lengthMs() + 10);
    rig.mixer.catchUp();
    EXPECT_TRUE(rig.recordedIs(tung, tung.frames() + 100));
}

TEST(Pads, ThePressedLookFollowsTheLastStrikeOfEachPad)
{
    PadRig rig;
    rig.enter("page A", "Rebana");
    EXPECT_FALSE(rig.app.padStruckAt("Rebana_tak"));
    rig.wait(10);
    const double first = rig.clock.nowMs();
    rig.touch(1, "Rebana_tak");
    EXPECT_EQ(rig.app.padStruckAt("Rebana_tak"), first);
    EXPECT_FALSE(rig.app.padStruckAt("Rebana_dung"));
    // The second strike comes while the first finger is still down, and its time replaces the
    // first: 40 ms later.
    rig.wait(40);
    rig.touch(2, "Rebana_tak");
    EXPECT_EQ(rig.app.padStruckAt("Rebana_tak"), first + 40);
    ASSERT_TRUE(rig.app.tapRole("page A"));
    ASSERT_TRUE(rig.app.tapRole("Rebana"));
    EXPECT_FALSE(rig.app.padStruckAt("Rebana_tak")) << "a new entry starts unpressed";
}

// ---- [SECTION] The catalogue -----------------------------------------------

TEST(Catalogue, EveryNameThePadsAndTheCatalogueUseIsLoadedFromTheBuiltAssets)
{
    PadRig rig;
    const AssetCatalogue& a = rig.core.assets();
    for (const auto& s : ScreenMap::all())
        for (const auto& b : s.buttons)
            if (b.kind == ActionKind::Play) {
                EXPECT_TRUE(a.hasSound(b.arg)) << s.name << " / " << b.role;
                EXPECT_EQ(b.role, b.arg) << "a pad's role is its stroke's name";
            }
    std::vector<std::string> sounds = seed::strokeNames();
    sounds.insert(sounds.end(), seed::songNames().begin(), seed::songNames().end());
    for (const auto& n : sounds) {
        // Stops the test here, because the lines below read the sound itself.
        ASSERT_TRUE(a.hasSound(n)) << n;
        const SoundData& d = a.newSound(n).data();
        EXPECT_EQ(d.name, n);
        EXPECT_GT(d.frames(), 4800u) << n;
        EXPECT_TRUE(d.channels == 1 || d.channels == 2) << n;
    }
    for (const auto& n : seed::gamePictureNames())
        EXPECT_TRUE(a.hasPicture(n)) << n;
    for (const auto& n : seed::notePictureNames()) {
        ASSERT_TRUE(a.hasPicture(n)) << n;
        const auto p = a.newPicture(n);
        EXPECT_EQ(p->width(), 56.0) << n;
        EXPECT_EQ(p->height(), 56.0) << n;
    }
}

TEST(Catalogue, EverySoundPeaksBelowTheMixersKneeSoALoneSoundPlaysUnchanged)
{
    PadRig rig;
    std::vector<std::string> sounds = seed::strokeNames();
    sounds.insert(sounds.end(), seed::songNames().begin(), seed::songNames().end());
    for (const auto& n : sounds) {
        const SoundData& d = rig.core.assets().newSound(n).data();
        float peak = 0.0f;
        // Walks the samples of all channels together; the absolute value makes a trough of -0.8
        // count as a peak of 0.8.
        for (std::size_t i = 0; i < d.samples().size(); ++i)
            peak = std::max(peak, std::fabs(d.sample(i)));
        EXPECT_LE(peak, Mixer::kThreshold) << n;
        EXPECT_GT(peak, 0.25f) << n << " is too quiet to hear over a song";
    }
}

// ---- [SECTION] A broken asset stops the start with its file's name ---------

struct BrokenAsset {
    // Used both in the temporary folder's name and as the test's name, so it must be unique and
    // free of spaces and punctuation.
    const char* name;
    const char* file;  // relative to the asset folder
    enum { Truncate, CutShort, Remove, Garbage } harm;
};

class BrokenAssets : public testing::TestWithParam<BrokenAsset> {};

// Damages one file in a private copy of the assets and starts the core on that copy. If the start
// succeeds, message stays empty and the search for the file's name fails.
TEST_P(BrokenAssets, StopTheLoadWithAMessageNamingTheFile)
{
    namespace fs = std::filesystem;
    const BrokenAsset& c = GetParam();
    // The process id and case name keep runs side by side out of each other's folders; anything
    // left there earlier is cleared first.
    const fs::path root = fs::temp_directory_path() / ("tabuh-assets-" + std::to_string(::getpid()) + "-" + c.name);
    fs::remove_all(root);
    fs::create_directories(root);
    for (const char* dir : {"artwork", "sounds", "pictures"})
        fs::copy(fs::path(TABUH_ASSET_DIR) / dir, root / dir, fs::copy_options::recursive);
    const fs::path victim = root / c.file;
    ASSERT_TRUE(fs::exists(victim)) << victim;
    switch (c.harm) {
    case BrokenAsset::Truncate:
        fs::resize_file(victim, fs::file_size(victim) / 3);
        break;
    case BrokenAsset::CutShort:
        // In a PNG, 20 bytes hold the 8-byte signature, the first chunk's length and type, and the
        // width, so the file ends before the height.
        fs::resize_file(victim, 20);
        break;
    case BrokenAsset::Remove:
        fs::remove(victim);
        break;
    case BrokenAsset::Garbage: {
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the core loads it.
        std::ofstream(victim, std::ios::binary | std::ios::trunc) << "this is not what the name says";
        break;
    }
    }
    VirtualClock clock;
    FileAssetReader reader(root.string());
    std::string message;
    try {
        // Only a runtime_error is taken as the expected failure; an exception of another type
        // leaves the test and fails it.
        AppCore core(clock, reader);
    } catch (const std::runtime_error& e) {
        message = e.what();
    }
    fs::remove_all(root);
    // The expected text comes from the same reader the core used, so the test does not depend on
    // how it words a path.
    EXPECT_NE(message.find(reader.describe(c.file)), std::string::npos) << "message: \"" << message << "\"";
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenAssets,
    testing::Values(BrokenAsset{"TruncatedStroke", "sounds/Cik.wav", BrokenAsset::Truncate},
        BrokenAsset{"TruncatedSong", "sounds/Hard.wav", BrokenAsset::Truncate},
        BrokenAsset{"MissingStroke", "sounds/Tam_tung.wav", BrokenAsset::Remove},
        BrokenAsset{"GarbledStroke", "sounds/Ser.wav", BrokenAsset::Garbage},
        BrokenAsset{"MissingPicture", "pictures/Menang.png", BrokenAsset::Remove},
        BrokenAsset{"GarbledNotePicture", "pictures/D.png", BrokenAsset::Garbage},
        BrokenAsset{"CutShortPicture", "pictures/Catcher.png", BrokenAsset::CutShort}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
