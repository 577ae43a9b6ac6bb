// The lesson player's play-along control through the app: the button in
// the bar opens the microphone the front end handed the app (and only on
// that tap), says in a few words when it cannot, waits on a prompt that does
// not block, lets the lesson play on either way, closes the microphone when
// the screen is left, and once off draws the lesson exactly as before.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "app_fixture.h"
#include "audio/listen/lesson_reference.h"
#include "backends/headless/fake_video_backend.h"
#include "looks/scene_builder.h"
#include "platform/microphone.h"
#include "video/video_players.h"

namespace {

// Drives the app with a fake video backend and a scripted microphone, and checks the play-along
// button from three sides: the service's state, the device's own flags and the text in the built
// draw list. The Lesson fixture joins these parts and walks the menus to the Rebana lesson, so a
// test starts with it on screen, then taps, advances the clock and compares. The microphone's
// failure and asks fields must be set before the tap, because open() reads them. One test puts
// Told in the service's place to catch what the player passes on.
const std::string kVideoDir = std::string(TABUH_ASSET_DIR) + "/videos";

// A device that opens (or fails, or asks) as told and hears silence.
class FakeMicrophone : public Microphone {
public:
    bool open() override
    {
        // Counted before the outcome is known, so failed attempts count too and a test can assert
        // that the device was not touched at all.
        ++opens;
        // An empty failure also clears the error left by an earlier refusal.
        error_ = failure;
        isOpen = failure.empty();
        // With asks set, open() still returns true: the device counts as open while pending()
        // holds, and read() yields nothing until answer() is called.
        waiting = isOpen && asks;
        return isOpen;
    }
    bool pending() const override { return waiting; }
    std::size_t read(std::span<float> out) override
    {
        // Closed and still waiting look the same here, 0 samples; only pending() and error() tell
        // them apart.
        if (!isOpen || waiting)
            return 0;
        // A larger buffer is filled only in part, so the caller must go by the returned count:
        // 1024 asked gives 800, 256 asked gives 256.
        const std::size_t n = std::min<std::size_t>(out.size(), 800);  // a display frame's worth
        std::fill_n(out.begin(), n, 0.0f);
        return n;
    }
    void close() override { isOpen = waiting = false; }
    const std::string& error() const override { return error_; }
    std::size_t dropped() const override { return 0; }
    // The learner's answer to the prompt.
    void answer(bool allowed)
    {
        waiting = false;
        // A refusal arrives after open() has already succeeded, so it shows only as a device no
        // longer pending, with an error set. Allowing needs no more than ending the wait, as
        // isOpen is already true.
        if (!allowed) {
            isOpen = false;
            error_ = "Microphone not allowed";
        }
    }

    std::string failure;  // what open() fails with ("": it opens)
    bool asks = false;    // open() waits on the learner's answer
    bool isOpen = false, waiting = false;
    int opens = 0;

private:
    std::string error_;
};

// The microphone is borrowed and may be null, for a front end that has none. Tests declare it
// before the fixture so that it outlives the app that holds the pointer.
struct Lesson : AppFixture {
    explicit Lesson(Microphone* mic)
    {
        app.setVideoHost(&players);
        app.setMicrophone(mic);
        finishIntro();
        // The Rebana lesson is reached through the videos menu's second page, so the taps must
        // come in this order.
        for (const char* role : {"videos", "next", "Rebana"})
            EXPECT_TRUE(app.tapRole(role)) << role;
        app.runFrames(1);
    }
    // The players member is destroyed before the base's app, so the app must let go of it first.
    ~Lesson() { app.setVideoHost(nullptr); }
    DrawList list() const { return SceneBuilder::build(app, &players); }
    // Presses and releases at the middle of the button's touch area, taken from the current bar
    // layout, so the tap follows the button if the layout moves. It runs no frame itself.
    void tapControl()
    {
        const Rect r = players.bar().layout().playAlong.touch;
        app.pointerDown(1, r.x + r.w / 2, r.y + r.h / 2);
        app.pointerUp(1, r.x + r.w / 2, r.y + r.h / 2);
    }
    // Asks the service the player currently holds, which is why the test that swaps in Told reads
    // its field instead.
    PlayAlongService::State state() const { return players.playAlong()->state(); }
    // Whether some text drawn contains what.
    bool drawn(const std::string& what) const
    {
        const DrawList l = list();
        return std::any_of(l.items().begin(), l.items().end(), [&](const DrawItem& i) {
            const auto* t = std::get_if<TextItem>(&i);
            return t && t->text.find(what) != std::string::npos;
        });
    }

    // Declared before players, which is built on it and on the base's clock; swapping the two
    // would hand over an object not yet constructed.
    FakeVideoBackend fake{clock};
    VideoPlayers players{fake, clock, kVideoDir};
};

TEST(PlayAlongPlayer, EveryLessonScreensBarHasTheControlAndTheGameScreensNarrowerOneLeavesItOut)
{
    for (const auto& p : playerSettings()) {
        const BarLayout l = BarLayout::of(p.stage);
        EXPECT_EQ(l.hasPlayAlong, p.screen != "MediumMarawisChoice") << p.screen;
        if (l.hasPlayAlong) {
            // One unit inside the touch area's corner must already hit the control, so the area
            // drawn up by the layout and the one tested by hit() agree.
            EXPECT_EQ(l.hit(l.playAlong.touch.x + 1, l.playAlong.touch.y + 1, true), BarControl::PlayAlong);
        }
    }
    EXPECT_TRUE(BarLayout::of({0, 0, kStageWidth, kStageHeight}, true).hasPlayAlong) << "and full screen";
}

TEST(PlayAlongPlayer, ListensWithTheLessonsOwnSoundLaidFromThePadsStrokes)
{
    FakeMicrophone mic;
    Lesson f(&mic);
    f.tapControl();
    ASSERT_EQ(f.state(), PlayAlongService::State::On);
    std::ifstream in(kVideoDir + "/Rebana.notes", std::ios::binary);
    const std::string notes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const LessonReference* reference = f.app.playAlong().reference();
    ASSERT_NE(reference, nullptr);
    // Both counts come from the same notes file, so a sound dropped while the reference is built,
    // such as one whose stroke has no samples, shows as a smaller size.
    EXPECT_EQ(reference->size(), LessonReference::sounds(notes).size()) << "every sound of the track, none left out";
    f.tapControl();
    EXPECT_EQ(f.app.playAlong().reference(), nullptr);
}

// A service that keeps what the player told it on its last frame.
class Told : public PlayAlongService {
public:
    void start(std::string_view, std::optional<std::string_view>) override {}
    void frame(double, bool made) override { asMade = made; }
    void stop() override {}
    State state() const override { return State::On; }
    const std::string& unavailable() const override { return none_; }
    Hint hint() const override { return Hint::None; }
    const std::vector<Pass>& passes() const override { return passes_; }
    long serial() const override { return 0; }
    bool asMade = false;

private:
    std::string none_;
    std::vector<Pass> passes_;
};

TEST(PlayAlongPlayer, TheLessonsSoundIsTakenAsPlayedOnlyWhileItPlaysAsMade)
{
    // The first row is the one that counts as played as made; each later row changes a single
    // setting from it, so a failure points at that setting.
    const struct {
        const char* what;
        bool soundOut, paused, muted;
        double volume, speed;
        bool asMade;
    } cases[] = {
        {"playing at speed 1", true, false, false, 80, 1.0, true},
        {"at another speed", true, false, false, 80, 1.5, false},
        {"slowed", true, false, false, 80, 0.5, false},
        {"paused", true, true, false, 80, 1.0, false},
        {"muted", true, false, true, 80, 1.0, false},
        {"at no volume", true, false, false, 0, 1.0, false},
        {"from a backend that plays no sound", false, false, false, 80, 1.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Lesson f(nullptr);
        Told told;
        f.players.setPlayAlong(&told);
        f.fake.setSoundOut(c.soundOut);
        f.fake.setVolume(c.volume);
        f.fake.setMuted(c.muted);
        f.fake.setSpeed(c.speed);
        c.paused ? f.fake.pause() : f.fake.play();
        // The settings above reach Told only through the player's frame, so frames must run before
        // the flag is read.
        f.app.runFrames(2);
        EXPECT_EQ(told.asMade, c.asMade);
        // Told is declared after the fixture and destroyed first, so the player must drop its
        // pointer here.
        f.players.setPlayAlong(nullptr);
    }
}

TEST(PlayAlongPlayer, OnlyTheTapOpensTheMicrophoneAndOffDrawsTheLessonAsBefore)
{
    FakeMicrophone mic;
    Lesson f(&mic);
    ASSERT_EQ(f.screen(), "RebanaVideo");
    f.app.advanceTo(f.clock.nowMs() + 500);
    EXPECT_EQ(mic.opens, 0) << "nothing opens the microphone but the learner's tap";
    // The clock is not advanced between this snapshot and the last comparison, so the video stands
    // at the same moment and any difference comes from the control.
    const DrawList before = f.list();

    f.tapControl();
    EXPECT_EQ(f.state(), PlayAlongService::State::On);
    EXPECT_TRUE(mic.isOpen);
    EXPECT_FALSE(f.list().items() == before.items()) << "the control shows it listens";
    EXPECT_TRUE(f.drawn("Play along: listening"));

    f.tapControl();
    EXPECT_EQ(f.state(), PlayAlongService::State::Off);
    EXPECT_FALSE(mic.isOpen);
    EXPECT_TRUE(f.list().items() == before.items()) << "off, the lesson is drawn as it was";
    // Turning the control off must not open the device a second time.
    EXPECT_EQ(mic.opens, 1);
}

TEST(PlayAlongPlayer, LeavingTheScreenClosesTheMicrophoneAndAVisitStartsOff)
{
    FakeMicrophone mic;
    Lesson f(&mic);
    f.tapControl();
    ASSERT_TRUE(mic.isOpen);
    f.app.advanceTo(f.clock.nowMs() + 2000);
    ASSERT_TRUE(f.app.tapRole("back"));
    EXPECT_FALSE(mic.isOpen);
    EXPECT_EQ(f.screen(), "VideoMenu") << "the Back list and the screens are as ever";
    // The same player serves the second visit, so this catches a listening state carried over from
    // the first.
    ASSERT_TRUE(f.app.tapRole("Rebana"));
    f.app.runFrames(1);
    EXPECT_EQ(f.state(), PlayAlongService::State::Off);
    EXPECT_FALSE(mic.isOpen);
}

TEST(PlayAlongPlayer, WhileItListensTheAppLooksAtEveryFramePausedOrNot)
{
    FakeMicrophone mic;
    Lesson f(&mic);
    ASSERT_TRUE(f.app.keyDown("Space"));
    // Waiting past the settle time lets the frames wanted after a change run out; checked sooner,
    // wantsFrames() could still be true for that reason alone.
    f.app.advanceTo(f.clock.nowMs() + VideoPlayers::kSettleMs + 100);
    ASSERT_TRUE(f.fake.status().paused);
    EXPECT_FALSE(f.app.wantsFrames()) << "a paused lesson is still";
    f.tapControl();
    // The same wait again, so that frames still wanted now are due to listening and not to the
    // tap.
    f.app.advanceTo(f.clock.nowMs() + VideoPlayers::kSettleMs + 100);
    EXPECT_TRUE(f.app.wantsFrames()) << "the microphone is read every frame";
    f.tapControl();
    f.app.advanceTo(f.clock.nowMs() + VideoPlayers::kSettleMs + 100);
    EXPECT_FALSE(f.app.wantsFrames());
}

// With noMicrophone set the app gets a null device and failure plays no part; otherwise failure is
// what open() reports, and said is the text the learner should see.
struct Unavailable {
    const char* name;
    bool noMicrophone;
    const char* failure;
    const char* said;
};

class PlayAlongUnavailable : public ::testing::TestWithParam<Unavailable> {};

TEST_P(PlayAlongUnavailable, TheControlSaysSoAndTheLessonPlaysOn)
{
    const Unavailable c = GetParam();
    FakeMicrophone mic;
    mic.failure = c.failure;
    Lesson f(c.noMicrophone ? nullptr : &mic);
    // Taken before the tap, so the check below measures playback across the failure: two seconds
    // on the clock must move the position by two, within 0.05 s.
    const double at = f.fake.status().positionS;
    f.tapControl();
    EXPECT_EQ(f.state(), PlayAlongService::State::Unavailable);
    EXPECT_EQ(f.players.playAlong()->unavailable(), c.said);
    EXPECT_TRUE(f.drawn(std::string("Play along: ") + c.said));
    f.app.advanceTo(f.clock.nowMs() + 2000);
    EXPECT_TRUE(f.fake.status().loaded && !f.fake.status().paused);
    EXPECT_NEAR(f.fake.status().positionS, at + 2.0, 0.05) << "the lesson plays on";
    EXPECT_FALSE(mic.isOpen);
}

// The last case gives a longer device message that must be cut to the short text, since the bar
// has room for a few words only.
INSTANTIATE_TEST_SUITE_P(Devices, PlayAlongUnavailable,
    ::testing::Values(Unavailable{"noMicrophone", true, "", "No microphone"},
        Unavailable{"refused", false, "Microphone not allowed", "Microphone not allowed"},
        Unavailable{"deviceSaysMore", false, "no microphone: Couldn't open audio device", "No microphone"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayAlongPlayer, APromptThatDoesNotBlockShowsWaitingThenTheAnswer)
{
    for (const bool allowed : {true, false}) {
        SCOPED_TRACE(allowed ? "allowed" : "refused");
        FakeMicrophone mic;
        mic.asks = true;
        Lesson f(&mic);
        f.tapControl();
        // Several frames pass unanswered to show that waiting holds and the app keeps running
        // meanwhile.
        f.app.runFrames(3);
        EXPECT_EQ(f.state(), PlayAlongService::State::Waiting);
        EXPECT_TRUE(f.drawn("Play along: allow the microphone"));
        mic.answer(allowed);
        // A single frame must be enough for the service to notice the answer, whichever it is.
        f.app.runFrames(1);
        EXPECT_EQ(f.state(), allowed ? PlayAlongService::State::On : PlayAlongService::State::Unavailable);
        EXPECT_EQ(f.drawn("Play along: Microphone not allowed"), !allowed);
        EXPECT_EQ(mic.isOpen, allowed);
    }
}

TEST(PlayAlongPlayer, ALessonWithoutNotesSaysSo)
{
    FakeMicrophone mic;
    Lesson f(&mic);
    // The same lesson's player over a folder with its video and captions but no notes.
    const auto dir = std::filesystem::temp_directory_path() / ("tabuh-no-notes-" + std::to_string(::getpid()));
    // The process id in the name keeps test runs at the same time apart, and overwriting copes
    // with files left by an earlier run.
    std::filesystem::create_directories(dir);
    for (const char* file : {"Rebana.mp4", "Rebana.vtt"})
        std::filesystem::copy_file(kVideoDir + "/" + file, dir / file,
            std::filesystem::copy_options::overwrite_existing);
    FakeVideoBackend fake{f.clock};
    VideoPlayers players(fake, f.clock, dir.string());
    // The app now points at these local players in place of the fixture's, while the microphone
    // stays the same.
    f.app.setVideoHost(&players);
    f.app.showScreen("RebanaVideo");
    f.app.runFrames(1);
    EXPECT_FALSE(players.hasNotes());
    const Rect r = players.bar().layout().playAlong.touch;
    f.app.pointerDown(1, r.x + r.w / 2, r.y + r.h / 2);
    f.app.pointerUp(1, r.x + r.w / 2, r.y + r.h / 2);
    EXPECT_EQ(players.playAlong()->state(), PlayAlongService::State::Unavailable);
    EXPECT_EQ(players.playAlong()->unavailable(), "No notes for this lesson");
    // The missing notes are found before the device is opened, so the learner is not prompted for
    // nothing.
    EXPECT_EQ(mic.opens, 0);
    // The local players die at the end of this test, before the fixture and its app, so the host
    // must be put back first.
    f.app.setVideoHost(&f.players);
    std::filesystem::remove_all(dir);
}

}  // namespace
