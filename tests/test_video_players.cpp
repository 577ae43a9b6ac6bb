// The video players on a virtual clock: the settings table against the
// artwork and the built lessons; then, with a backend that only listens,
// what the players send it for every set-up, control, drag and key, how
// the bar shows and hides, what a lesson that cannot play shows, and the
// players inside the whole app (set-up on every entry, closed on leave).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/screen_map.h"
#include "app_fixture.h"
#include "assets/artwork.h"
#include "backends/headless/fake_video_backend.h"
#include "backends/headless/virtual_clock.h"
#include "recording_video_backend.h"
#include "sim/protocol_json.h"
#include "video/caption_track.h"
#include "video/player_settings.h"
#include "video/video_players.h"

namespace {

namespace fs = std::filesystem;

// The players are built with this same string and the expected "load" commands start with it, so
// both sides of a comparison hold the folder spelled alike.
const std::string kVideoDir = std::string(TABUH_ASSET_DIR) + "/videos";

// Reads the built screen table into one string and hands it to the artwork parser. A file that
// cannot be opened gives an empty text, which still goes on to the parser.
Artwork builtArtwork()
{
    std::ifstream in(std::string(TABUH_ASSET_DIR) + "/artwork/screens.json");
    // The brackets around the first iterator are needed: without them the compiler would take this
    // line for the declaration of a function called text.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Artwork::parse(text, "screens.json");
}

// Reads in binary, so line ends and media bytes arrive unchanged on each platform. A missing file
// gives an empty vector instead of an error, which is why the lesson test asserts that its files
// exist before it calls this.
std::vector<std::uint8_t> fileBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The tests aim their taps with these two: the middle of a touch box is the point farthest from
// its neighbours.
double centreX(const Rect& r) { return r.x + r.w / 2; }
double centreY(const Rect& r) { return r.y + r.h / 2; }

// ---- [SECTION] The settings table and the lessons --------------------------

TEST(PlayerSettings, ElevenPlayersOnTheScreensThatHaveOne)
{
    ASSERT_EQ(playerSettings().size(), 11u);
    // Both sides go into sets, so the order of the rows does not matter. A screen listed twice
    // would shrink the table's set to ten while the table still has eleven rows, which the size
    // check below catches.
    std::set<std::string> table, map;
    for (const auto& p : playerSettings())
        table.insert(std::string(p.screen));
    for (const auto& s : ScreenMap::all())
        if (s.videoPlayer)
            map.insert(std::string(s.name));
    EXPECT_EQ(table.size(), 11u) << "one row per screen";
    EXPECT_EQ(table, map);
    EXPECT_EQ(playerSettingsFor("MediumMarawisChoice")->video, "Marawis.mp4");
    // A screen without a player gives null, not a default row, so callers have to check before
    // they dereference.
    EXPECT_EQ(playerSettingsFor("MainMenu"), nullptr);
}

TEST(PlayerSettings, EveryPlayerStandsInItsArtworkFrameWithA16To9PictureRoomForTheBar)
{
    const Artwork art = builtArtwork();
    for (const auto& p : playerSettings()) {
        SCOPED_TRACE(std::string(p.screen));
        const Artwork::Screen* s = art.screen(p.screen);
        ASSERT_NE(s, nullptr);
        // The frame is compared exactly, without a tolerance: the numbers in the settings table
        // must be the artwork's own, so a frame moved in the artwork has to be moved in the table
        // too.
        EXPECT_EQ(p.stage.x, s->video.x);
        EXPECT_EQ(p.stage.y, s->video.y);
        EXPECT_EQ(p.stage.w, s->video.w);
        EXPECT_EQ(p.stage.h, s->video.h);
        // The height may be off by up to one unit, which leaves room for rounded artwork: a stage
        // 560 wide needs a height between 314 and 316, as 560 * 9 / 16 is 315.
        EXPECT_NEAR(p.stage.w * 9.0 / 16.0, p.stage.h, 1.0);
        // 330 is also the width that the smallest-player test below lays the bar out for. A
        // narrower stage would be one whose bar no test has tried.
        EXPECT_GE(p.stage.w, 330.0);
        EXPECT_GE(p.stage.h, 60.0);
        EXPECT_LE(p.stage.x + p.stage.w, kStageWidth);
        EXPECT_LE(p.stage.y + p.stage.h, kStageHeight);
        // Nothing the screen's buttons cover is under the player.
        for (const auto& [role, b] : s->buttons)
            EXPECT_FALSE(p.stage.overlaps(b.box)) << role;
    }
}

TEST(PlayerSettings, EveryLessonIsBuiltSmallWithItsCaptionsAndLastsTwentyToSeventyFiveSeconds)
{
    for (const auto& p : playerSettings()) {
        SCOPED_TRACE(std::string(p.video));
        const fs::path video = fs::path(kVideoDir) / std::string(p.video);
        const fs::path captions = fs::path(kVideoDir) / p.captions();
        ASSERT_TRUE(fs::is_regular_file(video));
        ASSERT_TRUE(fs::is_regular_file(captions));
        EXPECT_LT(fs::file_size(video), 3u * 1024 * 1024);
        // The length is worked out from the bytes of the mp4 itself, so this checks the built file
        // and not a number written down beside it.
        const double d = FakeVideoBackend::mp4DurationS(fileBytes(video));
        EXPECT_GE(d, 20.0);
        EXPECT_LE(d, 75.0);
        const auto vtt = fileBytes(captions);
        // The six letters must be the very first bytes here. The caption parser also accepts a
        // byte order mark in front of them, but the shipped files have to do without one.
        EXPECT_EQ(std::string(vtt.begin(), vtt.begin() + 6), "WEBVTT");
    }
}

// Every control of the bar, with its name.
std::vector<std::pair<const char*, Rect>> touchBoxes(const BarLayout& l)
{
    // Nine controls come with each layout, and speed and repeat are added where the layout has
    // them, which makes eleven at most. For volume and seek the larger hit areas are listed, not
    // the thin tracks that are drawn. The replay button is no part of the bar and is checked on
    // its own.
    std::vector<std::pair<const char*, Rect>> boxes = {{"play", l.playPause.touch}, {"stop", l.stop.touch},
        {"back", l.back.touch}, {"forward", l.forward.touch}, {"mute", l.mute.touch}, {"volume", l.volumeHit},
        {"captions", l.captions.touch}, {"full screen", l.fullScreen.touch}, {"seek", l.seekHit}};
    if (l.hasSpeed)
        boxes.push_back({"speed", l.speed.touch});
    if (l.hasLoop)
        boxes.push_back({"repeat", l.loop.touch});
    return boxes;
}

TEST(PlayerSettings, EveryControlOfEveryPlayerHasAFingerSizedTouchBoxOfItsOwn)
{
    struct Case {
        const char* name;
        Rect area;
        bool fullScreen;
        double touch;  // the least touch box side
    };
    // In full screen the least side is 64 instead of 48. The two windowed cases stand for the two
    // kinds of screen that carry a player: a video screen and the game screen.
    for (const Case& c : {Case{"video screen", playerSettingsFor("TamVideo")->stage, false, 48},
             Case{"game screen", playerSettingsFor("MediumMarawisChoice")->stage, false, 48},
             Case{"full screen", {0, 0, kStageWidth, kStageHeight}, true, 64}}) {
        SCOPED_TRACE(c.name);
        const BarLayout l = BarLayout::of(c.area, c.fullScreen);
        EXPECT_TRUE(l.hasSpeed) << "every player has the speed button";
        EXPECT_TRUE(l.hasLoop) << "and the repeat";
        const auto boxes = touchBoxes(l);
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const auto& [name, r] = boxes[i];
            // The 1e-9 forgives rounding in the layout's sums, so a box meant to be exactly 48
            // wide does not fail for its last bit.
            EXPECT_GE(r.w, c.touch - 1e-9) << name;
            EXPECT_GE(r.h, c.touch - 1e-9) << name;
            // Two opposite corners are enough for an upright rectangle. The far corner is moved in
            // by a millionth, so a box flush with the player's edge passes even if contains does
            // not count the edge itself.
            EXPECT_TRUE(c.area.contains(r.x, r.y) && c.area.contains(r.x + r.w - 1e-6, r.y + r.h - 1e-6))
                << name << " reaches out of the player";
            // Starting at i + 1 compares each pair once and no box with itself: eleven boxes make
            // 55 pairs.
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(r.overlaps(boxes[j].second)) << name << " and " << boxes[j].first;
            // The box is found where it is: its centre hits its own control.
            EXPECT_NE(l.hit(centreX(r), centreY(r), true), BarControl::Picture) << name;
        }
        EXPECT_GE(l.seekTrack.w, 150.0);
        // The replay button is finger-sized too, and clear of the bar.
        EXPECT_GE(l.replay.touch.h, 48.0);
        // The replay button has to end above the seek bar's hit area, or one touch could belong to
        // both.
        EXPECT_LE(l.replay.touch.y + l.replay.touch.h, l.seekHit.y);
    }
}

TEST(PlayerSettings, TheBarFitsTheSmallestPlayer)
{
    // 185.6 is the 16 to 9 height for a width of 330 (185.625) to one decimal. At this size the 48
    // unit rule cannot be asked for, so the test settles for 30 and for boxes that stay apart.
    const BarLayout l = BarLayout::of({0, 0, 330, 185.6});
    const auto boxes = touchBoxes(l);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const auto& [name, r] = boxes[i];
        EXPECT_GE(r.x, l.bar.x) << name;
        EXPECT_LE(r.x + r.w, l.bar.x + l.bar.w + 1e-9) << name;
        EXPECT_GE(r.w, 30.0) << name << ": still a finger's width";
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(r.overlaps(boxes[j].second)) << name << " and " << boxes[j].first;
    }
    EXPECT_GE(l.seekTrack.w, 150.0);
    EXPECT_GE(l.seekHit.h, 28.0) << "a finger can take the seek bar";
}

// ---- [SECTION] What the players send the backend ---------------------------

using Commands = std::vector<std::string>;

// "load FILE" for a lesson of the videos folder.
std::string loadOf(const std::string& dir, const std::string& video) { return "load " + dir + "/" + video; }

// The fixture for tests of the players without the app. Nothing happens by itself: time moves when
// a test moves the clock, the players work when a frame or an input is passed on, and what they
// send piles up in the recording backend until take() fetches and empties it. A check that take()
// is empty therefore covers the whole stretch since the last take().
class Bar : public ::testing::Test {
protected:
    // Runs display frames up to the app clock's time t.
    void runTo(double t)
    {
        // frameMs keeps the display's own 60 Hz grid apart from the app clock, so stopping between
        // two frames does not shift later ones: runTo(20) runs the frame at 16.67 and a following
        // runTo(40) the one at 33.33. The 1e-9 makes up for the rounding of the repeated sums,
        // without which the 120th frame could be missing from 2000 ms.
        while (frameMs + 1000.0 / 60 <= t + 1e-9) {
            frameMs += 1000.0 / 60;
            // The clock is set before the frame runs, so the players see that frame's time and not
            // the one before it.
            clock.setMs(frameMs);
            players.frame();
        }
        // The clock ends exactly at t, in general between two frames, and no extra frame runs
        // there. t must not lie before the present time, or this would ask the clock to go back.
        clock.setMs(t);
    }
    // Counts from the clock's time, not from the last frame. The runFor(20) found in many tests is
    // just longer than the 16.67 ms of one frame, so at least one frame takes in what the test has
    // just changed.
    void runFor(double ms) { runTo(clock.nowMs() + ms); }
    // Sets up a screen's player and runs its first frame; what it sent is taken.
    void enter(const char* screen)
    {
        // Throws away the set-up commands, so a test's next take() holds its own actions alone.
        // Tests that check the set-up itself call setUp directly instead.
        players.setUp(screen);
        players.frame();
        backend.take();
    }
    bool tap(double x, double y, int finger = 1)
    {
        // Down and up come at the same time and place with no frame between them. The result is
        // the answer to the press: whether the player took the touch as its own. Finger 0 is used
        // for the mouse, other numbers for fingers.
        const bool down = players.pointerDown(finger, x, y);
        players.pointerUp(finger, x, y);
        return down;
    }
    void tapAt(const Rect& r) { tap(centreX(r), centreY(r)); }
    // Shows the bar if it is hidden, by a tap on the picture.
    void showBar()
    {
        // The check comes first because the same tap on a shown bar would hide it. A failed ASSERT
        // below leaves just this helper, and the calling test goes on.
        if (!players.bar().shown())
            tapAt(players.bar().layout().picture);
        ASSERT_TRUE(players.bar().shown());
    }
    // A copy of the layout at this moment. Full screen moves each control, so after such a change
    // the layout has to be read again before anything is tapped.
    BarLayout layout() const { return players.bar().layout(); }

    VirtualClock clock;
    RecordingVideoBackend backend;
    // Members are built in the order they stand in, so the backend and the clock have to stay
    // above the players that are given them.
    VideoPlayers players{backend, clock, kVideoDir};
    // The time of the last frame that runTo ran. It may lag behind the clock by less than one
    // frame.
    double frameMs = 0;
};

TEST_F(Bar, EverySetUpLoadsItsLessonWithItsCaptionsAndPlaysItIfItStartsByItself)
{
    for (const auto& p : playerSettings()) {
        SCOPED_TRACE(std::string(p.screen));
        players.setUp(p.screen);
        // The whole list is compared, so an extra command or another order fails too. The screens
        // are set up one after the other without leave(), and the list holds no "close": loading
        // the next lesson takes the place of the last one.
        Commands want = {loadOf(kVideoDir, std::string(p.video)), "volume 100", "mute off", "speed 1", "captions on"};
        if (p.autostart)
            want.push_back("play");
        EXPECT_EQ(backend.take(), want);
        // Compares addresses, not contents: current() must point at the row in the settings table,
        // which therefore has to stay where it is.
        EXPECT_EQ(players.current(), &p);
        EXPECT_EQ(players.setups(p.screen), 1);
        EXPECT_EQ(players.bar().playing(), p.autostart);
        EXPECT_TRUE(players.bar().shown());
        EXPECT_FALSE(players.bar().fullScreen());
        EXPECT_EQ(players.bar().area().x, p.stage.x);
        EXPECT_EQ(players.bar().area().y, p.stage.y);
        EXPECT_EQ(players.bar().area().w, p.stage.w);
        EXPECT_EQ(players.bar().area().h, p.stage.h);
    }
}

TEST_F(Bar, AVideoScreenStartsPlayingWithItsBarShownTheGameScreenWaitsPaused)
{
    players.setUp("RebanaVideo");
    EXPECT_EQ(backend.take(),
        (Commands{loadOf(kVideoDir, "Rebana.mp4"), "volume 100", "mute off", "speed 1", "captions on", "play"}));
    EXPECT_TRUE(players.bar().playing());
    EXPECT_TRUE(players.bar().shown());
    // The count is noted after the set-up, so just the frames that follow are measured: 2000 ms at
    // 60 frames a second are 120.
    const int updates = backend.updates;
    runFor(2000);
    EXPECT_EQ(backend.updates - updates, 120) << "every display frame takes in the backend's news";
    EXPECT_TRUE(backend.take().empty()) << "a playing lesson is left to play";
    EXPECT_TRUE(players.bar().shown());

    players.setUp("MediumMarawisChoice");
    // No "play" and no "pause" follows either: the lesson that was playing is replaced, and a
    // lesson that does not start by itself is simply not told to play.
    EXPECT_EQ(backend.take(),
        (Commands{loadOf(kVideoDir, "Marawis.mp4"), "volume 100", "mute off", "speed 1", "captions on"}));
    EXPECT_FALSE(players.bar().playing());
    // Far longer than the three seconds after which the bar of a playing lesson hides.
    runFor(10000);
    EXPECT_TRUE(players.bar().shown()) << "the bar stays while paused";
    EXPECT_TRUE(backend.take().empty());
}

struct ControlCase {
    const char* name;
    // A pointer to a member names the control without a place. The place is looked up in the
    // layout of the moment when the test runs, so the table needs no coordinates.
    BarLayout::Spot BarLayout::*control;
    // Empty where the player deals with the control by itself, as with full screen.
    Commands sent;  // what the tap sends the backend
    bool playing;   // playing after the tap
    bool fullScreen;
};

class BarControls : public Bar, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(BarControls, EachControlDoesItsOneThing)
{
    const ControlCase& c = GetParam();
    enter("RebanaVideo");
    // After 15 seconds the bar has long been hidden, so each control is tried on a bar that was
    // brought back and not on the one shown at the entry.
    runTo(15000);
    showBar();
    EXPECT_TRUE(backend.take().empty()) << "showing the bar sends nothing";
    // The brackets are needed because .* binds more weakly than the dot before touch.
    tapAt((layout().*c.control).touch);
    EXPECT_EQ(backend.take(), c.sent);
    EXPECT_EQ(players.bar().playing(), c.playing);
    EXPECT_EQ(players.bar().fullScreen(), c.fullScreen);
    EXPECT_TRUE(players.bar().shown());
}

// The lesson starts by itself, so playing stays true for each control but pause and stop. The
// names become parts of test names and may hold letters, digits and underscores alone. Speed and
// repeat are left to tests of their own further down, where more than one tap matters.
INSTANTIATE_TEST_SUITE_P(All, BarControls,
    ::testing::Values(
        //           control               sent                         playing full screen
        ControlCase{"PlayPause", &BarLayout::playPause, {"pause"}, false, false},
        ControlCase{"Stop", &BarLayout::stop, {"stop"}, false, false},
        ControlCase{"Back", &BarLayout::back, {"seek -10 relative exact"}, true, false},
        ControlCase{"Forward", &BarLayout::forward, {"seek 10 relative exact"}, true, false},
        ControlCase{"Mute", &BarLayout::mute, {"mute on"}, true, false},
        ControlCase{"Captions", &BarLayout::captions, {"captions off"}, true, false},
        ControlCase{"FullScreen", &BarLayout::fullScreen, {}, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Bar, SecondTapsUndoPlayPauseMuteCaptionsAndFullScreen)
{
    enter("KetipungVideo");
    runTo(1000);
    for (BarLayout::Spot BarLayout::*control :
        {&BarLayout::playPause, &BarLayout::mute, &BarLayout::captions, &BarLayout::fullScreen}) {
        // The layout is read anew for each tap. After the first tap on full screen the button
        // stands somewhere else, and a stored place would miss it.
        tapAt((layout().*control).touch);
        tapAt((layout().*control).touch);
    }
    EXPECT_EQ(backend.take(), (Commands{"pause", "play", "mute on", "mute off", "captions off", "captions on"}));
    EXPECT_TRUE(players.bar().playing());
    EXPECT_FALSE(players.bar().fullScreen());
    EXPECT_EQ(players.bar().area().x, 176.0);
    EXPECT_EQ(players.bar().area().w, 560.0);
}

TEST_F(Bar, FullScreenCoversTheWholeStageAndItsBarGoesWithIt)
{
    enter("MediumMarawisChoice");
    tapAt(layout().fullScreen.touch);
    const Rect a = players.bar().area();
    EXPECT_EQ(a.x, 0.0);
    EXPECT_EQ(a.y, 0.0);
    EXPECT_EQ(a.w, kStageWidth);
    EXPECT_EQ(a.h, kStageHeight);
    EXPECT_EQ(layout().picture.w, kStageWidth);
    EXPECT_NEAR(layout().picture.h, 450.0, 1e-9);
    // Every tap lands on the player now, even where the screen's buttons are.
    EXPECT_TRUE(players.pointerDown(1, 600, 200));
    players.pointerUp(1, 600, 200);
    showBar();
    tapAt(layout().fullScreen.touch);
    EXPECT_EQ(players.bar().area().w, 500.0);
    // No release follows, since the player did not take the press.
    EXPECT_FALSE(players.pointerDown(2, 600, 200)) << "outside the player again";
    EXPECT_TRUE(backend.take().empty()) << "full screen is the player's own";
}

TEST_F(Bar, AtTheEndOfTheFileTheBarStaysAndPlayStartsAgain)
{
    enter("TamVideo");
    runTo(3000);
    // The backend reports that it stands at the end of the file.
    backend.state.positionS = backend.state.durationS;
    // The test writes the backend's state by hand. The players notice it on their next frame, not
    // at once, hence the short run that follows.
    backend.state.ended = true;
    backend.state.paused = true;
    runFor(20);
    EXPECT_FALSE(players.bar().playing());
    runFor(10000);
    EXPECT_TRUE(players.bar().shown()) << "nothing plays: the bar stays";
    tapAt(layout().forward.touch);
    tapAt(layout().playPause.touch);
    EXPECT_EQ(backend.take(), (Commands{"seek 10 relative exact", "play"}))
        << "the backend keeps seeks inside the file";
    EXPECT_TRUE(players.bar().playing());
}

TEST_F(Bar, AButtonActsWhenReleasedOverItAndNotWhenTheFingerSlidesOff)
{
    enter("IcikVideo");
    const Rect m = layout().mute.touch;
    // Press and release are sent apart here, so the moment between them can be looked at. The mute
    // goes out with the release.
    ASSERT_TRUE(players.pointerDown(3, centreX(m), centreY(m)));
    EXPECT_TRUE(backend.take().empty()) << "nothing yet on the way down";
    players.pointerUp(3, centreX(m), centreY(m));
    EXPECT_EQ(backend.take(), Commands{"mute on"});
    players.pointerDown(3, centreX(m), centreY(m));
    players.pointerUp(3, centreX(layout().picture), layout().picture.y + 10);
    EXPECT_TRUE(backend.take().empty()) << "released elsewhere: no effect";
    // The first full press muted the sound and the second was abandoned. If the abandoned one had
    // counted, the sound would be on again.
    EXPECT_TRUE(backend.state.muted);
}

TEST_F(Bar, HidesThreeSecondsAfterTheLastTouchWhilePlaying)
{
    enter("JidorVideo");
    // The entry was at time 0, so the count runs from there. The 20 ms on either side are more
    // than one frame, so the frame that hides the bar has surely run by the second check.
    runTo(ControlBar::kHideAfterMs - 20);
    EXPECT_TRUE(players.bar().shown());
    runTo(ControlBar::kHideAfterMs + 20);
    EXPECT_FALSE(players.bar().shown());

    // A tap on the picture shows it, without acting on the control under the finger.
    const double t0 = clock.nowMs();
    // The tap lands where the play button would be if the bar were up. While the bar is hidden
    // that place is just picture, so the lesson goes on playing.
    tapAt(layout().playPause.touch);
    EXPECT_TRUE(players.bar().shown());
    EXPECT_TRUE(players.bar().playing());
    EXPECT_TRUE(backend.take().empty());
    runTo(t0 + 2000);
    tapAt(layout().mute.touch);  // a touch on the bar starts the 3 s again
    EXPECT_EQ(backend.take(), Commands{"mute on"});
    // 4.5 seconds after the tap that showed the bar but 2.5 after the tap on mute. A bar that
    // counted from the first tap would be gone by now. It hides 3 seconds after the second one, at
    // 5 seconds.
    runTo(t0 + 4500);
    EXPECT_TRUE(players.bar().shown());
    runTo(t0 + 2000 + ControlBar::kHideAfterMs + 20);
    EXPECT_FALSE(players.bar().shown());
}

TEST_F(Bar, StaysWhilePausedAndHidesOnceItPlaysAgain)
{
    enter("BalasikVideo");
    tapAt(layout().playPause.touch);
    runFor(20000);
    EXPECT_TRUE(players.bar().shown());
    const double t = clock.nowMs();
    // The three seconds count from this tap on play, not from the tap 20 seconds ago, or the bar
    // would vanish as soon as the lesson went on.
    tapAt(layout().playPause.touch);
    runTo(t + ControlBar::kHideAfterMs + 20);
    EXPECT_FALSE(players.bar().shown());
    EXPECT_EQ(backend.take(), (Commands{"pause", "play"}));
}

TEST_F(Bar, ATapOnThePictureHidesTheShownBar)
{
    enter("RebanaVideo");
    ASSERT_TRUE(players.bar().shown());
    const Rect p = layout().picture;
    // Near the top edge to keep clear of the bar, and in the middle of the width because two quick
    // taps on a side third would be a double tap that seeks.
    EXPECT_TRUE(tap(centreX(p), p.y + 20));
    EXPECT_FALSE(players.bar().shown());
    EXPECT_TRUE(tap(centreX(p), p.y + 20));
    EXPECT_TRUE(players.bar().shown());
    EXPECT_FALSE(tap(100, 440)) << "a tap beside the player is not the player's";
    EXPECT_TRUE(backend.take().empty());
}

TEST_F(Bar, DraggingTheSeekBarFollowsTheFingerAndLandsWhereItIsLetGo)
{
    enter("BasStealVideo");
    runTo(2000);
    const BarLayout l = layout();
    const double d = backend.state.durationS;
    // Turns a part of the track into an x: 0 is its left end, 1 its right end, and 1.4 lies beyond
    // it.
    auto xAt = [&](double f) { return l.seekTrack.x + f * l.seekTrack.w; };
    // Writes the number as the recording backend does, so the expected text matches the recorded
    // one to the last digit.
    auto seekTo = [](double s) { return "seek " + RecordingVideoBackend::number(s) + " absolute exact"; };
    // The hit area is larger than the thin track: a finger just above it takes it.
    ASSERT_TRUE(players.pointerDown(4, xAt(0.25), l.seekTrack.y - 8));
    EXPECT_TRUE(players.bar().seeking());
    EXPECT_EQ(backend.take(), Commands{seekTo(0.25 * d)}) << "a touch on the bar seeks there at once";
    // Thirty moves in 300 ms take the finger from 0.25 to 0.55 of the track. The clock is moved by
    // hand and no frame runs, so the seeks counted below come from the moves alone. With one seek
    // in 100 ms at most, about three are due, and the limits leave one to either side.
    for (int i = 1; i <= 30; ++i) {
        clock.setMs(clock.nowMs() + 10);
        EXPECT_TRUE(players.pointerMove(4, xAt(0.25 + i * 0.01), l.seekTrack.y));
    }
    EXPECT_NEAR(players.bar().shownPositionS(), 0.55 * d, 1e-6) << "the handle follows the finger";
    const Commands onTheWay = backend.take();
    EXPECT_GE(onTheWay.size(), 2u);
    EXPECT_LE(onTheWay.size(), 4u) << "a drag seeks at most every 100 ms";
    for (const auto& c : onTheWay)
        EXPECT_EQ(c.rfind("seek ", 0), 0u) << c;
    // Dragged past the end of the bar: clamped to the file.
    players.pointerMove(4, xAt(1.4), l.seekTrack.y);
    EXPECT_NEAR(players.bar().shownPositionS(), d, 1e-6);
    // The release is 30 units below the track. Once the drag has begun, the height of the finger
    // does not matter, just its x.
    players.pointerUp(4, xAt(0.75), l.seekTrack.y + 30);
    EXPECT_FALSE(players.bar().seeking());
    const Commands last = backend.take();
    ASSERT_FALSE(last.empty());
    // Just the last command is compared. The move past the end may have sent a seek of its own
    // before it.
    EXPECT_EQ(last.back(), seekTo(0.75 * d)) << "let go: it lands where the finger is";
    runFor(ControlBar::kHideAfterMs - 50);
    EXPECT_TRUE(players.bar().shown()) << "the drag counts as touching";
}

TEST_F(Bar, AHeldSeekIsSentOnTheNextFrameWhenTheFingerStops)
{
    enter("BasStealVideo");
    const BarLayout l = layout();
    const double d = backend.state.durationS;
    players.pointerDown(4, l.seekTrack.x, centreY(l.seekTrack));
    EXPECT_EQ(backend.take(), Commands{"seek 0 absolute exact"});
    // No time has passed since the press sent its seek, so this one is held back and not dropped.
    // Without a later send the picture would stay at the start while the finger rests in the
    // middle.
    players.pointerMove(4, l.seekTrack.x + l.seekTrack.w / 2, centreY(l.seekTrack));
    EXPECT_TRUE(backend.take().empty()) << "too soon after the last seek: it waits";
    // Several frames run in this time and each could send the held seek. Exactly one command may
    // come out, so the first send has to clear it.
    runFor(ControlBar::kDragSeekEveryMs + 20);
    EXPECT_EQ(backend.take(), Commands{"seek " + RecordingVideoBackend::number(d / 2) + " absolute exact"})
        << "sent by a frame, once";
    players.pointerUp(4, l.seekTrack.x + l.seekTrack.w / 2, centreY(l.seekTrack));
    EXPECT_FALSE(players.bar().seeking());
}

TEST_F(Bar, DraggingTheVolumeBarSetsTheVolumeAndUnmutes)
{
    enter("TamborinVideo");
    const BarLayout l = layout();
    tapAt(l.mute.touch);
    EXPECT_EQ(backend.take(), Commands{"mute on"});
    // Three units left of the track is still inside the volume's hit area, and the value is held
    // at 0 instead of going below it.
    players.pointerDown(5, l.volumeTrack.x - 3, centreY(l.volumeTrack));
    EXPECT_EQ(backend.take(), Commands{"volume 0"}) << "volume 0 leaves it muted";
    players.pointerMove(5, l.volumeTrack.x + l.volumeTrack.w / 2, centreY(l.volumeTrack));
    // The volume goes out before the mute is lifted, so the sound comes back at the new level and
    // not at the old one.
    EXPECT_EQ(backend.take(), (Commands{"volume 50", "mute off"}));
    // Twice the width of the track is held at 100. The sound is on already, so no second "mute
    // off" follows.
    players.pointerUp(5, l.volumeTrack.x + l.volumeTrack.w * 2, centreY(l.volumeTrack));
    EXPECT_EQ(backend.take(), Commands{"volume 100"});
}

TEST_F(Bar, DesktopKeysWorkThePlayerAndShowTheBar)
{
    enter("MarawisVideo");
    runTo(12000);
    ASSERT_FALSE(players.bar().shown());
    struct Key {
        const char* name;
        Commands sent;
    };
    // The keys are pressed in one visit, so each row starts from what the rows above it left: the
    // first Space pauses, the last one plays again, and F leaves the player in full screen for the
    // check after the loop.
    for (const Key& k :
        {Key{"Space", {"pause"}}, Key{"Left", {"seek -5 relative exact"}}, Key{"Right", {"seek 5 relative exact"}},
            Key{"M", {"mute on"}}, Key{"C", {"captions off"}}, Key{"F", {}}, Key{"Space", {"play"}}}) {
        EXPECT_TRUE(players.key(k.name)) << k.name;
        EXPECT_EQ(backend.take(), k.sent) << k.name;
        EXPECT_TRUE(players.bar().shown()) << k.name;
    }
    EXPECT_TRUE(players.bar().fullScreen());
    EXPECT_TRUE(players.bar().playing());
    // The false tells the caller that the key was not the player's, so it can be used elsewhere.
    for (const char* other : {"Q", "Return"}) {
        EXPECT_FALSE(players.key(other)) << other;
        EXPECT_TRUE(backend.take().empty()) << other;
    }
}

TEST_F(Bar, BufferingIsWaitingNotPausing)
{
    enter("RebanaVideo");
    runTo(1000);
    // Buffering is a state of its own beside paused, which stays false here. If the players took
    // the two for one, the play button would change and the next tap would do the opposite of what
    // was meant.
    backend.state.buffering = true;
    backend.state.cacheFill = 0.4;
    runFor(2000);
    EXPECT_TRUE(videoJson(players)["buffering"].get<bool>());
    EXPECT_TRUE(players.bar().playing()) << "waiting, not paused";
    EXPECT_TRUE(backend.take().empty()) << "the player leaves the waiting to the backend";
    backend.state.buffering = false;
    runFor(500);
    EXPECT_FALSE(videoJson(players)["buffering"].get<bool>());
    EXPECT_TRUE(players.bar().playing());
}

TEST_F(Bar, CaptionsAreTheLessonsOwnAndEveryEntryShowsThemAgain)
{
    players.setUp("RebanaVideo");
    const Commands first = backend.take();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0], loadOf(kVideoDir, "Rebana.mp4"));
    players.key("C");
    EXPECT_EQ(backend.take(), Commands{"captions off"});
    players.leave();
    EXPECT_EQ(backend.take(), Commands{"close"});
    players.setUp("RebanaVideo");
    const Commands again = backend.take();
    // Guards the index below: a set-up sends load, volume, mute, speed and captions in that order,
    // so the captions stand at 4.
    ASSERT_GE(again.size(), 5u);
    EXPECT_EQ(again[4], "captions on") << "hidden on one visit, shown on the next";
    EXPECT_EQ(players.setups("RebanaVideo"), 2);
}

// ---- [SECTION] A lesson that cannot play -------------------------------------

class BarErrors : public Bar, public ::testing::WithParamInterface<const char*> {};

TEST_P(BarErrors, TheMessageNamesTheLessonAndTheBackendsReasonAndTheBarTakesNoInput)
{
    const std::string reason = GetParam();
    // Has to be set before the set-up, because that is when the lesson is loaded.
    backend.loadError = reason;
    players.setUp("RebanaVideo");
    players.frame();
    const std::string message = players.errorMessage();
    EXPECT_NE(message.find("Rebana.mp4"), std::string::npos) << message;
    EXPECT_NE(message.find(reason), std::string::npos) << message;
    EXPECT_FALSE(players.bar().playing());
    // What the set-up sent is of no interest here. From this point on, any command at all would be
    // a failure.
    backend.take();
    const Rect p = playerSettingsFor("RebanaVideo")->stage;
    // The middle of the stage and three controls, each with press, move and release. All are
    // refused, so a screen around the player may use such touches itself.
    for (const Rect& r : {p, layout().playPause.touch, layout().seekTrack, layout().mute.touch}) {
        EXPECT_FALSE(players.pointerDown(1, centreX(r), centreY(r)));
        EXPECT_FALSE(players.pointerMove(1, centreX(r) + 5, centreY(r)));
        EXPECT_FALSE(players.pointerUp(1, centreX(r) + 5, centreY(r)));
    }
    for (const char* key : {"Space", "Left", "M", "F"})
        EXPECT_FALSE(players.key(key)) << key;
    // Five seconds of frames, to show that the players do not try the load again by themselves.
    runFor(5000);
    EXPECT_TRUE(backend.take().empty());
    EXPECT_FALSE(players.bar().fullScreen());

    // The next lesson that plays shows no message.
    backend.loadError.clear();
    players.leave();
    players.setUp("TamVideo");
    EXPECT_EQ(players.errorMessage(), "");
}

// The reason must come through unchanged, with its letters beyond ASCII, colons and quotes. One
// literal is cut in two because a hex escape takes in all hex digits that follow, and the "c" of
// the next word is one. Without a naming function the cases are numbered, as such texts could not
// be test names.
INSTANTIATE_TEST_SUITE_P(Reasons, BarErrors,
    ::testing::Values("cannot open the file", "not a playable video", "no demuxer found",
        "d\xc3\xa9"
        "codeur absent \xe2\x80\x94 (code -1010)",
        "a reason with: colons, (brackets) and \"quotes\""));

// ---- [SECTION] The players in the whole app --------------------------------

struct AppWithVideo : AppFixture {
    // The app and its clock belong to the base, which is built first, so the players can be given
    // that clock and run on the app's time. The failure is set before any screen loads a lesson.
    explicit AppWithVideo(const std::string& loadError = "") : players(backend, clock, kVideoDir)
    {
        backend.loadError = loadError;
        app.setVideoHost(&players);
    }
    // The players go before the base with its app does, so the app has to forget its pointer to
    // them here, while both are still alive.
    ~AppWithVideo() { app.setVideoHost(nullptr); }
    void toVideoMenu()
    {
        // Walks from the end of the intro to the list of lessons. A failed ASSERT here leaves this
        // helper and not the test that called it.
        finishIntro();
        ASSERT_TRUE(app.tapRole("videos"));
        ASSERT_TRUE(app.tapRole("next"));
        ASSERT_EQ(screen(), "VideoMenu");
    }
    // Stays above the players, which are built with a reference to it.
    RecordingVideoBackend backend;
    VideoPlayers players;
};

TEST(PlayersInTheApp, EnteringAgainAppliesTheSettingsAgainAndLeavingClosesTheLesson)
{
    AppWithVideo f;
    f.toVideoMenu();
    // Null means that the present screen has no player, which is different from a player whose
    // lesson cannot play.
    EXPECT_TRUE(videoJson(f.players).is_null());
    EXPECT_TRUE(f.backend.take().empty());
    ASSERT_TRUE(f.app.tapRole("Rebana"));
    auto d = videoJson(f.players);
    EXPECT_EQ(d["screen"], "RebanaVideo");
    EXPECT_EQ(d["file"], "Rebana.mp4");
    EXPECT_EQ(d["setups"], 1);
    EXPECT_TRUE(d["playing"].get<bool>());
    // Kept for the second entry below, which has to send exactly the same commands although the
    // lesson was left paused and in full screen.
    const Commands setUp = {loadOf(kVideoDir, "Rebana.mp4"), "volume 100", "mute off", "speed 1", "captions on",
        "play"};
    EXPECT_EQ(f.backend.take(), setUp);
    // Longer than the three seconds of the bar. Nothing here calls the players' frames directly,
    // so a bar that hides proves that the app passes its own frames on.
    f.app.advanceTo(f.clock.nowMs() + 4000);
    EXPECT_FALSE(f.players.bar().shown()) << "the app's frames reach the bar";

    // Paused and in full screen, then left and entered again: the settings apply anew.
    f.app.keyDown("Space");
    // Full screen is the player's own matter, so the take below finds the pause and nothing for
    // this key.
    f.app.keyDown("F");
    EXPECT_EQ(f.backend.take(), Commands{"pause"});
    EXPECT_TRUE(f.players.bar().fullScreen());
    ASSERT_TRUE(f.app.tapRole("back"));
    EXPECT_EQ(f.screen(), "VideoMenu");
    EXPECT_TRUE(videoJson(f.players).is_null());
    EXPECT_EQ(f.backend.take(), Commands{"close"}) << "leaving closes the lesson";
    ASSERT_TRUE(f.app.tapRole("Rebana"));
    d = videoJson(f.players);
    EXPECT_EQ(d["setups"], 2);
    EXPECT_TRUE(d["playing"].get<bool>());
    EXPECT_FALSE(d["fullScreen"].get<bool>());
    EXPECT_EQ(f.backend.take(), setUp) << "loaded again from its start";
    // Entries are counted for each screen apart: two for the one that was visited, none for
    // another.
    EXPECT_EQ(f.players.setups("TamVideo"), 0);
}

TEST(PlayersInTheApp, TheGameScreensPlayerWaitsAndItsButtonsStillWork)
{
    AppWithVideo f;
    f.finishIntro();
    f.app.showScreen("MediumMarawisChoice");
    auto d = videoJson(f.players);
    EXPECT_EQ(d["file"], "Marawis.mp4");
    EXPECT_FALSE(d["playing"].get<bool>());
    f.backend.take();
    // The bar's places go to the app as they are, with no conversion: players and app share one
    // set of stage coordinates.
    const Rect bar = f.players.bar().layout().playPause.touch;
    f.app.pointerDown(1, centreX(bar), centreY(bar));
    f.app.pointerUp(1, centreX(bar), centreY(bar));
    EXPECT_EQ(f.backend.take(), Commands{"play"}) << "a tap in the app reaches the bar";
    EXPECT_TRUE(videoJson(f.players)["playing"].get<bool>());
    // A way out that leads on into a level instead of back. It has to close the lesson as the back
    // button does, or its sound would go on under the game.
    ASSERT_TRUE(f.app.tapRole("pattern 1"));
    EXPECT_EQ(f.screen(), "Medium_Marawis1");
    EXPECT_EQ(f.backend.take(), Commands{"close"}) << "the lesson stops when the level starts";
}

TEST(PlayersInTheApp, AMissingLessonLeavesTheScreensButtonsWorking)
{
    AppWithVideo f("no such file");
    f.toVideoMenu();
    ASSERT_TRUE(f.app.tapRole("Jidor"));
    EXPECT_TRUE(videoJson(f.players)["error"].is_string());
    EXPECT_NE(f.players.errorMessage().find("Jidor.mp4"), std::string::npos) << f.players.errorMessage();
    f.backend.take();
    // Some frames pass before the tap, so the check is not on the first moment after the failed
    // load but on the state the player settles in.
    f.app.runFrames(10);
    const Rect p = playerSettingsFor("JidorVideo")->stage;
    f.app.pointerDown(1, centreX(p), centreY(p));
    f.app.pointerUp(1, centreX(p), centreY(p));
    EXPECT_TRUE(f.backend.take().empty()) << "the tap is not the player's";
    ASSERT_TRUE(f.app.tapRole("back"));
    EXPECT_EQ(f.screen(), "VideoMenu");
}

}  // namespace

namespace {

// ---- [SECTION] Captions and chapters read by the app ---------------------------

struct VttCase {
    // Used as the test's name, so it must differ from the others and hold just letters, digits and
    // underscores.
    const char* name;
    const char* text;
    std::vector<CaptionTrack::Cue> cues;  // what it reads as
    const char* error;                    // or the start of why it is refused ("": read)
};

const VttCase kVttCases[] = {
    {"TwoCues", "WEBVTT\n\n00:00.000 --> 00:01.500\nHold the drum.\n\n00:01.500 --> 00:03.000\nStrike.\n",
        {{0, 1.5, "Hold the drum."}, {1.5, 3, "Strike."}}, ""},
    {"HoursIdsSettingsAndCrLf",
        "\xEF\xBB\xBFWEBVTT - lesson\r\nKind: captions\r\n\r\nintro\r\n01:00:02.250 --> 01:00:04.000 line:80% "
        "align:center\r\n"
        "One\r\ntwo\r\n",
        {{3602.25, 3604, "One\ntwo"}}, ""},
    {"NotesStyleAndTags",
        "WEBVTT\n\nSTYLE\n::cue { color: red }\n\nNOTE a remark\nover two lines\n\n00:05.000 --> 00:06.000\n"
        "<v Teacher><b>Dung</b> &amp; tak &lt;soft&gt;</v>\n",
        {{5, 6, "Dung & tak <soft>"}}, ""},
    {"NoCuesAtAll", "WEBVTT\n", {}, ""},
    {"NoHeader", "00:00.000 --> 00:01.000\nHello\n", {}, "line 1: the file does not start with WEBVTT"},
    {"HeaderRunOn", "WEBVTTX\n\n00:00.000 --> 00:01.000\nHi\n", {}, "line 1: the file does not start"},
    {"BadStart", "WEBVTT\n\n00:0x.000 --> 00:01.000\nHi\n", {}, "line 3: the start time \"00:0x.000\""},
    {"BadEnd", "WEBVTT\n\n00:00.000 --> 00:01\nHi\n", {}, "line 3: the end time \"00:01\""},
    {"SixtySeconds", "WEBVTT\n\n00:60.000 --> 01:01.000\nHi\n", {}, "line 3: the start time"},
    {"EndBeforeStart", "WEBVTT\n\n00:02.000 --> 00:01.000\nHi\n", {}, "line 3: a cue ends before it starts"},
    {"OutOfOrder", "WEBVTT\n\n00:02.000 --> 00:03.000\nB\n\n00:01.000 --> 00:04.000\nA\n", {},
        "line 6: a cue starts before the one above it"},
    {"NoTimingLine", "WEBVTT\n\njust some words\n", {}, "line 3: a cue has no timing line"},
    {"MissingBlankLine", "WEBVTT\n\n00:00.000 --> 00:01.000\nA\n00:01.000 --> 00:02.000\nB\n", {},
        "line 5: a cue's text holds \"-->\""},
    {"UnclosedTag", "WEBVTT\n\n00:00.000 --> 00:01.000\n<b oops\n", {}, "line 4: a tag is not closed"},
};

// The cases below run in a suite called Texts/CaptionFiles, so the plain tests that are also named
// CaptionFiles form a second suite and do not use this class.
class CaptionFiles : public ::testing::TestWithParam<VttCase> {};

TEST_P(CaptionFiles, ReadAsTheyAreOrRefusedWithTheLineAndTheFault)
{
    const VttCase& c = GetParam();
    // A case with an error text has to be refused. Reaching the line after the parse is then
    // itself the failure.
    if (*c.error) {
        try {
            CaptionTrack::parse(c.text);
            ADD_FAILURE() << "read, though it should be refused";
        } catch (const std::runtime_error& e) {
            // rfind with 0 looks at the very start alone, so this compares a beginning: a case
            // need not give the whole message, just its line and first words. An exception of
            // another kind is not caught here, and the test framework reports it.
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
        }
        return;
    }
    const CaptionTrack t = CaptionTrack::parse(c.text);
    // Ends the test if the counts differ, because the loop below uses one index for both lists.
    ASSERT_EQ(t.cues().size(), c.cues.size());
    for (std::size_t i = 0; i < c.cues.size(); ++i) {
        EXPECT_NEAR(t.cues()[i].startS, c.cues[i].startS, 1e-9) << i;
        EXPECT_NEAR(t.cues()[i].endS, c.cues[i].endS, 1e-9) << i;
        EXPECT_EQ(t.cues()[i].text, c.cues[i].text) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, CaptionFiles, ::testing::ValuesIn(kVttCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CaptionFiles, TheCueAtATimeIsTheOneShownThenUpToItsEnd)
{
    // The cues are A from 1 to 2, B from 2 to 4, C from 3 to 3.5 inside B, and D from 6 to 7.
    const CaptionTrack t = CaptionTrack::parse(
        "WEBVTT\n\n00:01.000 --> 00:02.000\nA\n\n00:02.000 --> 00:04.000\nB\n\n00:03.000 --> 00:03.500\nC\n\n"
        "00:06.000 --> 00:07.000\nD\n");
    // A cue holds from its start up to but not at its end, so 2.0 belongs to B and 4.0 to nothing.
    // Where two run at once the later start wins: 3.2 gives C, and at 3.6, with C over, B is back.
    // -1 means no cue.
    const std::pair<double, int> at[] = {{0.5, -1}, {1.0, 0}, {1.999, 0}, {2.0, 1}, {3.2, 2}, {3.6, 1}, {4.0, -1},
        {5.0, -1}, {6.5, 3}, {7.0, -1}};
    for (const auto& [time, index] : at)
        EXPECT_EQ(t.indexAt(time), index) << time;
    // startedBy ignores the ends: at 5.0 no cue is on show, yet C, number 2, is the last that
    // began.
    EXPECT_EQ(t.startedBy(0.5), -1);
    EXPECT_EQ(t.startedBy(5.0), 2);
}

TEST(CaptionFiles, EveryShippedLessonsCaptionsAndChaptersAreRead)
{
    for (const auto& p : playerSettings()) {
        SCOPED_TRACE(std::string(p.video));
        for (const std::string& name : {p.captions(), p.chapters()}) {
            const fs::path f = fs::path(kVideoDir) / name;
            // Just the chapters may be missing. A missing caption file goes on to the read, where
            // it gives an empty text instead of being passed over.
            if (name == p.chapters() && !fs::exists(f))
                continue;  // a lesson may come without sections
            const auto bytes = fileBytes(f);
            EXPECT_NO_THROW(CaptionTrack::parse(std::string(bytes.begin(), bytes.end()))) << name;
        }
    }
}

// Three sections that start at 0, 10 and 25, the last ending at 40. The tests below rely on these
// numbers and on a lesson 40 seconds long.
const char* kChapters =
    "WEBVTT\n\n00:00.000 --> 00:10.000\nDung\n\n00:10.000 --> 00:25.000\nSlow pattern\n\n"
    "00:25.000 --> 00:40.000\nAt tempo\n";

// Adds files beside the lesson, held in the backend's memory instead of on the disk, so a test can
// leave one out, break it or let it arrive late.
class Lessons : public Bar {
protected:
    // Gives the Rebana lesson these caption and chapter files (nullptr: missing).
    void files(const char* captions, const char* chapters, SideFile::State state = SideFile::State::Read)
    {
        // A second call replaces both files rather than adding to the first, so a test can turn
        // waiting files into read ones. It has to come before the set-up when the files are meant
        // to be there from the start.
        backend.sideFiles.clear();
        if (captions)
            backend.sideFiles[kVideoDir + "/Rebana.vtt"] = {state, captions};
        if (chapters)
            backend.sideFiles[kVideoDir + "/Rebana.chapters.vtt"] = {state, chapters};
    }
};

TEST_F(Lessons, CaptionsComeFromTheLessonsFileAndFollowThePosition)
{
    files("WEBVTT\n\n00:01.000 --> 00:03.000\nHold it so.\n", nullptr);
    enter("RebanaVideo");
    EXPECT_EQ(players.captionNow(), "");
    // No frame runs before the next check: the caption is worked out from the backend's position
    // at the moment of asking.
    backend.state.positionS = 2;
    EXPECT_EQ(players.captionNow(), "Hold it so.");
    players.key("C");
    EXPECT_EQ(players.captionNow(), "") << "captions off";
    players.key("C");
    // Exactly the cue's end, where it is no longer shown.
    backend.state.positionS = 3;
    EXPECT_EQ(players.captionNow(), "");
    EXPECT_TRUE(players.bar().sections().empty()) << "no chapters file: no marks";
    EXPECT_EQ(players.captionsError(), "");
}

TEST_F(Lessons, ABrokenCaptionFileGivesAClearMessageAndTheLessonStillPlays)
{
    // The cue runs from 1.0 to 0.5, so the whole caption file is refused, while the chapters are
    // sound. The two are read apart, and each may fail without the other.
    files("WEBVTT\n\n00:01.000 --> 00:00.500\nBackwards\n", kChapters);
    players.setUp("RebanaVideo");
    EXPECT_EQ(backend.take(),
        (Commands{loadOf(kVideoDir, "Rebana.mp4"), "volume 100", "mute off", "speed 1", "captions on", "play"}));
    // A fault in the captions has a message of its own that names the file and the line. The
    // lesson's own error stays empty, as that one would switch off the bar.
    EXPECT_NE(players.captionsError().find("Rebana.vtt"), std::string::npos) << players.captionsError();
    EXPECT_NE(players.captionsError().find("line 3: a cue ends before it starts"), std::string::npos);
    EXPECT_TRUE(players.captions().empty());
    EXPECT_EQ(players.errorMessage(), "") << "the lesson itself plays";
    EXPECT_EQ(players.bar().sections().size(), 3u) << "its chapters still count";
    EXPECT_TRUE(players.bar().playing());
}

TEST_F(Lessons, FilesStillOnTheirWayAreReadOnALaterFrame)
{
    // The waiting files do hold a readable text, so players that took it too early would end up
    // with cues and fail the checks below.
    files(kChapters, kChapters, SideFile::State::Waiting);
    enter("RebanaVideo");
    EXPECT_TRUE(players.captions().empty());
    EXPECT_TRUE(players.bar().sections().empty());
    files("WEBVTT\n\n00:00.000 --> 00:05.000\nNow here.\n", kChapters);
    // Nothing sets the player up again: one of its ordinary frames finds that the files have come.
    runFor(20);
    EXPECT_EQ(players.captions().cues().size(), 1u);
    EXPECT_EQ(players.bar().sections(), (std::vector<double>{0, 10, 25}));
}

TEST_F(Lessons, ATapNearASectionsMarkLandsOnItsStart)
{
    files(nullptr, kChapters);
    // Set before the entry, since the length is taken over when the lesson is loaded. It matches
    // the end of the last chapter.
    backend.loadDurationS = 40;
    enter("RebanaVideo");
    const BarLayout l = layout();
    auto xOf = [&](double s) { return l.seekX(s, 40); };
    struct Tap {
        double x;
        const char* sent;
    };
    // Six units right of a mark and eight left of one both land on the mark. The middle of the
    // slow section is far from either mark and stays at 20, so the pull is a short one.
    for (const Tap& t : {Tap{xOf(10) + 6, "seek 10 absolute exact"}, Tap{xOf(25) - 8, "seek 25 absolute exact"},
             Tap{xOf(20), "seek 20 absolute exact"}}) {
        players.pointerDown(2, t.x, centreY(l.seekTrack));
        players.pointerUp(2, t.x, centreY(l.seekTrack));
        const Commands sent = backend.take();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), t.sent) << t.x;
        // 200 ms between the taps is more than the 100 ms that seeks of a drag are held apart, so
        // no tap is affected by the one before.
        runFor(200);
    }
}

TEST_F(Lessons, TheRepeatLoopsTheSectionTheLessonIsIn)
{
    files(nullptr, kChapters);
    enter("RebanaVideo");
    // 12 lies in the section from 10 to 25. The repeat takes the section at the moment of the tap.
    backend.state.positionS = 12;
    ASSERT_TRUE(layout().hasLoop);
    tapAt(layout().loop.touch);
    ASSERT_TRUE(players.bar().loop().has_value());
    EXPECT_EQ(*players.bar().loop(), (std::pair<double, double>{10, 25}));
    backend.state.positionS = 24.9;
    runFor(20);
    EXPECT_TRUE(backend.take().empty()) << "not yet at the section's end";
    backend.state.positionS = 25.0;
    runFor(20);
    EXPECT_EQ(backend.take(), Commands{"seek 10 absolute exact"}) << "back to the section's start";
    // The position still reads 25, as a real player's would while a seek is under way. Without
    // this waiting time each frame would send the same seek again.
    runFor(ControlBar::kLoopSettleMs - 50);
    EXPECT_TRUE(backend.take().empty()) << "once, while the seek is on its way";
    runFor(100);
    EXPECT_EQ(backend.take(), Commands{"seek 10 absolute exact"}) << "again if the position never came back";
    // Puts the position back inside the section by hand, so the seek that was repeated above does
    // not come a third time.
    backend.state.positionS = 10;
    // The last section loops over the lesson's end too.
    tapAt(layout().loop.touch);
    EXPECT_FALSE(players.bar().loop().has_value()) << "a second tap ends the repeat";
    backend.state.positionS = 30;
    tapAt(layout().loop.touch);
    EXPECT_EQ(*players.bar().loop(), (std::pair<double, double>{25, 40}));
    backend.state.positionS = 40;
    // The section ends with the lesson, so the backend has stopped by itself. A seek alone would
    // leave the lesson standing at 25, and "play" has to follow it.
    backend.state.ended = backend.state.paused = true;
    runFor(20);
    EXPECT_EQ(backend.take(), (Commands{"seek 25 absolute exact", "play"}));
}

TEST_F(Lessons, WithoutChaptersTheRepeatLoopsTheWholeLesson)
{
    files(nullptr, nullptr);
    enter("RebanaVideo");
    backend.state.positionS = 12;
    players.key("R");
    // With no sections the repeat runs from 0 to the lesson's length, here the one the backend
    // gives, as this test sets none.
    EXPECT_EQ(*players.bar().loop(), (std::pair<double, double>{0, 40}));
}

TEST_F(Lessons, SpeedStepsDownToHalfAndBackByButtonAndKey)
{
    enter("TamVideo");
    ASSERT_TRUE(layout().hasSpeed);
    // Three taps make the full round: 1, 0.75, 0.5 and back to 1. The S key takes the same steps
    // from where the button left off.
    tapAt(layout().speed.touch);
    tapAt(layout().speed.touch);
    tapAt(layout().speed.touch);
    EXPECT_EQ(backend.take(), (Commands{"speed 0.75", "speed 0.5", "speed 1"}));
    players.key("S");
    EXPECT_EQ(backend.take(), Commands{"speed 0.75"});
    EXPECT_TRUE(players.bar().playing()) << "the speed leaves playback as it was";
}

TEST_F(Lessons, KeysOfAVideoPlayer)
{
    backend.loadDurationS = 40;
    enter("MarawisVideo");
    backend.state.positionS = 20;
    // A middle volume leaves room for a step of 10 either way. Up gives 60 and Down brings it back
    // to 50, which the last check of the test starts from.
    backend.state.volume = 50;
    struct Key {
        const char* name;
        Commands sent;
    };
    // Each row builds on the ones before it, so K pauses and k plays: both cases of the letter are
    // one key. The digits stand for tenths of the lesson: with 40 seconds, 3 goes to 12 and 9 to
    // 36.
    const Key keys[] = {{"K", {"pause"}}, {"k", {"play"}}, {"J", {"seek -10 relative exact"}},
        {"L", {"seek 10 relative exact"}}, {"Up", {"volume 60"}}, {"Down", {"volume 50"}},
        {"Home", {"seek 0 absolute exact"}}, {"End", {"seek 40 absolute exact"}}, {"0", {"seek 0 absolute exact"}},
        {"3", {"seek 12 absolute exact"}}, {"9", {"seek 36 absolute exact"}}, {"S", {"speed 0.75"}}};
    for (const Key& k : keys) {
        EXPECT_TRUE(players.key(k.name)) << k.name;
        EXPECT_EQ(backend.take(), k.sent) << k.name;
    }
    // The refusal matters here: were the key taken in the window too, the app could not use it for
    // going back.
    EXPECT_FALSE(players.key("Escape")) << "not in full screen: Escape is the Back key's";
    players.key("F");
    EXPECT_TRUE(players.key("Escape"));
    EXPECT_FALSE(players.bar().fullScreen()) << "Escape leaves full screen";
    backend.state.muted = true;
    players.key("Up");
    EXPECT_EQ(backend.take(), (Commands{"volume 60", "mute off"})) << "louder unmutes";
}

TEST_F(Lessons, ADoubleTapOnASideThirdSeeksTheMiddleDoesNot)
{
    enter("IcikVideo");
    const Rect p = layout().picture;
    // High up in the picture, so the taps miss the bar even while it is shown.
    const double y = p.y + 30;
    struct Case {
        double x;
        Commands sent;
    };
    // A tenth and nine tenths of the width lie in the side thirds, the half in the middle one.
    for (const Case& c : {Case{p.x + p.w * 0.1, {"seek -10 relative exact"}},
             Case{p.x + p.w * 0.9, {"seek 10 relative exact"}}, Case{p.x + p.w / 2, {}}}) {
        const bool shown = players.bar().shown();
        tap(c.x, y);
        // Just inside the time for a double tap. The second tap then also has to undo what the
        // first did to the bar.
        runFor(ControlBar::kDoubleTapMs - 50);
        tap(c.x, y);
        EXPECT_EQ(backend.take(), c.sent) << c.x;
        if (!c.sent.empty()) {
            EXPECT_EQ(players.bar().shown(), shown) << "a double tap leaves the bar as it was";
        }
        // Separates the cases, so the first tap of the next one does not pair up with the last tap
        // of this one.
        runFor(1000);
    }
    // Two taps too far apart are two single taps.
    tap(p.x + 10, y);
    runFor(ControlBar::kDoubleTapMs + 50);
    tap(p.x + 10, y);
    EXPECT_TRUE(backend.take().empty());
}

TEST_F(Lessons, TheMouseShowsTheBarAndTheBarStaysUnderARestingPointer)
{
    enter("JidorVideo");
    runTo(ControlBar::kHideAfterMs + 50);
    ASSERT_FALSE(players.bar().shown());
    const Rect p = layout().picture;
    // Finger 0 moves without having been pressed, which is how a mouse hovers. It shows the bar,
    // yet the answer is false because nothing is being dragged.
    EXPECT_FALSE(players.pointerMove(0, p.x + 40, p.y + 40)) << "a hover is not a drag";
    EXPECT_TRUE(players.bar().shown()) << "a mouse moving over the picture shows the bar";
    const Rect bar = layout().bar;
    players.pointerMove(0, centreX(bar), centreY(bar));
    runFor(3 * ControlBar::kHideAfterMs);
    EXPECT_TRUE(players.bar().shown()) << "resting on the bar keeps it";
    // Leaving the bar starts the three seconds from this moment. Time spent resting on it does not
    // count.
    players.pointerMove(0, p.x + 40, p.y + 40);
    runFor(ControlBar::kHideAfterMs + 50);
    EXPECT_FALSE(players.bar().shown()) << "off the bar it hides again";
    players.pointerMove(0, 20, 20);
    EXPECT_FALSE(players.bar().shown()) << "a mouse beside the player shows nothing";
    EXPECT_TRUE(backend.take().empty());
}

TEST_F(Lessons, AClickThatFollowsTheMouseMoveWhichBroughtTheBarKeepsIt)
{
    for (const char* screen : {"JidorVideo", "MediumMarawisChoice"}) {
        SCOPED_TRACE(screen);
        enter(screen);
        // The game screen waits paused, and a paused bar does not hide, so the lesson is started
        // to bring both screens to the same state.
        if (!players.bar().playing())
            players.key("Space");
        runFor(ControlBar::kHideAfterMs + 50);
        ASSERT_FALSE(players.bar().shown());
        const Rect p = layout().picture;
        const double x = centreX(p), y = p.y + 30;
        players.pointerMove(0, x, y);
        ASSERT_TRUE(players.bar().shown());
        // A click on a shown bar would normally hide it. With a mouse the move comes first and
        // shows the bar, so without an exception the click meant to bring it would take it away at
        // once.
        tap(x, y, 0);
        EXPECT_TRUE(players.bar().shown()) << "the click keeps the bar the move brought";
        // Waits until the double tap time is over, so that the next click counts as a fresh single
        // one.
        runFor(ControlBar::kDoubleTapMs + 50);
        tap(x, y, 0);
        EXPECT_FALSE(players.bar().shown()) << "a second click hides it";
        tap(x, y, 1);
        EXPECT_TRUE(players.bar().shown()) << "a finger's tap shows it";
        runFor(ControlBar::kDoubleTapMs + 50);
        tap(x, y, 1);
        EXPECT_FALSE(players.bar().shown()) << "and hides it, as ever";
        // A double click on a side third after the bar came by the move still seeks, and keeps the bar.
        runFor(ControlBar::kDoubleTapMs + 50);
        players.pointerMove(0, p.x + 10, y);
        // Drops the "play" that the Space key may have sent, so the next take holds the double
        // click's seek alone.
        backend.take();
        tap(p.x + 10, y, 0);
        tap(p.x + 10, y, 0);
        EXPECT_EQ(backend.take(), Commands{"seek -10 relative exact"});
        EXPECT_TRUE(players.bar().shown());
        players.leave();
        backend.take();
    }
}

TEST_F(Lessons, TheFirstHideSaysHowToBringTheBarBackOnce)
{
    enter("JidorVideo");
    EXPECT_FALSE(players.bar().hintShown());
    // The hint comes at the moment the bar first hides, not at the entry.
    runTo(ControlBar::kHideAfterMs + 50);
    EXPECT_TRUE(players.bar().hintShown());
    runFor(ControlBar::kHintMs);
    EXPECT_FALSE(players.bar().hintShown()) << "it goes by itself";
    // Shows the bar again so that it can hide a second time in the same visit, this time without
    // the hint.
    tapAt(layout().picture);
    runFor(ControlBar::kHideAfterMs + 50);
    ASSERT_FALSE(players.bar().shown());
    EXPECT_FALSE(players.bar().hintShown()) << "only the first time";
}

TEST_F(Lessons, AtTheNaturalEndTheBarShowsWithReplay)
{
    enter("TamVideo");
    // Lets the bar hide first. Otherwise its being shown at the end would prove nothing.
    runTo(ControlBar::kHideAfterMs + 50);
    ASSERT_FALSE(players.bar().shown());
    backend.state.positionS = backend.state.durationS;
    backend.state.ended = backend.state.paused = true;
    runFor(20);
    EXPECT_TRUE(players.bar().shown()) << "the end brings the bar back";
    EXPECT_TRUE(players.bar().atEnd());
    tapAt(layout().picture);
    EXPECT_TRUE(players.bar().shown()) << "and it stays at the end";
    tapAt(layout().replay.touch);
    // The replay button first goes back to the start and then plays. The other order would ask for
    // playback while still at the end.
    EXPECT_EQ(backend.take(), (Commands{"seek 0 absolute exact", "play"}));
    EXPECT_FALSE(players.bar().atEnd());
}

TEST_F(Lessons, AStillPlayerKeepsItsLookCountAndEveryChangeMovesIt)
{
    // One cue from 4 to 6, so that a change of position further down can bring a caption into
    // view.
    backend.sideFiles[kVideoDir + "/Marawis.vtt"] = {SideFile::State::Read,
        "WEBVTT\n\n00:04.000 --> 00:06.000\nNow.\n"};
    enter("MediumMarawisChoice");  // waits paused
    runFor(100);
    // Taken after 100 ms, when the first frames of the set-up are over. From then on the count may
    // not move, since whoever draws the player can skip the drawing while it stands still.
    const long still = players.lookSerial();
    runFor(10000);
    EXPECT_EQ(players.lookSerial(), still) << "paused: nothing to redraw";
    EXPECT_FALSE(players.moving()) << "and nothing to wake for";
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    // The changes add up in this order: the position goes from its start to one second later and
    // then to 5, which is inside the cue. Each is made through the backend's state or a tap, and a
    // frame has to notice it.
    const Change changes[] = {
        {"a new picture", [&] { backend.pictureWaiting = true; }},
        {"the position's second", [&] { backend.state.positionS += 1; }},
        {"mute", [&] { backend.state.muted = !backend.state.muted; }},
        {"the bar hides", [&] { tapAt(layout().picture); }},
        {"the caption's cue", [&] { backend.state.positionS = 5; }},
    };
    for (const Change& c : changes) {
        const long before = players.lookSerial();
        c.make();
        runFor(20);
        EXPECT_GT(players.lookSerial(), before) << c.what;
        // A waiting picture would count as a change on each frame, so it is taken back before the
        // check that the player is still.
        backend.pictureWaiting = false;
        // Two seconds for whatever the change set going to come to rest. Just the second stretch
        // of two seconds has to be still.
        runFor(2000);
        const long after = players.lookSerial();
        runFor(2000);
        EXPECT_EQ(players.lookSerial(), after) << "still again after " << c.what;
    }
}

TEST(PlayersInTheApp, TheLessonsSectionWarmsTheBackendTheMenusDoNot)
{
    AppWithVideo f;
    f.finishIntro();
    // A walk through the game and info menus and home again, none of which lead to a lesson.
    for (const char* role : {"game", "Medium", "back", "home", "info", "home"})
        ASSERT_TRUE(f.app.tapRole(role)) << role;
    EXPECT_EQ(f.backend.warms, 0) << "the menus leave the video player alone";
    ASSERT_TRUE(f.app.tapRole("videos"));
    EXPECT_EQ(f.backend.warms, 1) << "entering the lessons warms it";
    ASSERT_TRUE(f.app.tapRole("next"));
    f.app.showScreen("MediumMarawisChoice");
    // At least two, not exactly: the step to the list of lessons in between may warm the backend
    // once more.
    EXPECT_GE(f.backend.warms, 2) << "so does the game screen with a player";
    EXPECT_TRUE(lessonsNear("TamVideo"));
    EXPECT_FALSE(lessonsNear("MediumMenu"));
}

TEST(PlayersInTheApp, TheEndOfALessonLeadsNowhereButTheScreensOwnButtons)
{
    AppWithVideo f;
    f.finishIntro();
    for (const char* screen : {"KetipungVideo", "MediumMarawisChoice"}) {
        SCOPED_TRACE(screen);
        f.app.showScreen(screen);
        // The end is written into the backend's state instead of playing the lesson through. The
        // two frames below let the players see it.
        f.backend.state.positionS = f.backend.state.durationS;
        f.backend.state.ended = f.backend.state.paused = true;
        f.app.runFrames(2);
        ASSERT_TRUE(f.players.bar().atEnd());
        // Taps over the whole player, a finger's width apart, outside the replay button.
        const BarLayout l = f.players.bar().layout();
        // A grid of points 24 apart that starts 2 units inside the player: on a stage 560 wide
        // that is 24 taps in a row.
        for (double y = l.area.y + 2; y < l.area.y + l.area.h; y += 24)
            for (double x = l.area.x + 2; x < l.area.x + l.area.w; x += 24) {
                // The replay button is meant to act, so its area is left out.
                if (l.replay.touch.contains(x, y))
                    continue;
                f.app.pointerDown(1, x, y);
                f.app.pointerUp(1, x, y);
                ASSERT_EQ(f.screen(), screen) << x << " " << y;
                // A tap may have started the lesson again or moved it. The end is set anew and a
                // frame run, so that each tap meets a finished lesson.
                f.backend.state.ended = f.backend.state.paused = true;
                f.app.runFrames(1);
            }
    }
}

}  // namespace

namespace {

// The volume slider moves in even steps of loudness: a quarter of it is
// about -20 dB (a quarter as loud), half -10 dB, none silence, all of it full.
TEST(VolumeSlider, StepsOfLoudnessNotOfAmplitude)
{
    // Halving the slider takes off 10 dB wherever it stands: 100 to 50 gives -10 and 50 to 25
    // gives -20. The dB value is about 33.2 * log10(slider / 100), so 10 gives -33.2 and 75 gives
    // -4.15.
    const std::pair<double, double> points[] = {{100, 0}, {75, -4.15}, {50, -10}, {25, -20}, {10, -33.2}};
    for (const auto& [slider, dB] : points)
        EXPECT_NEAR(20 * std::log10(sliderGain(slider)), dB, 0.1) << slider;
    // Silence is checked as an exact 0, apart from the table, because the logarithm of 0 has no
    // finite value. Below 0 and above 100 the gain stays at its ends.
    EXPECT_EQ(sliderGain(0), 0.0);
    EXPECT_EQ(sliderGain(-5), 0.0);
    EXPECT_EQ(sliderGain(250), 1.0);
    // Starts at 1 so that the first comparison is with silence. Each whole step has to be louder
    // than the last, with no flat stretch even at the quiet end.
    for (int v = 1; v <= 100; ++v)
        EXPECT_GT(sliderGain(v), sliderGain(v - 1)) << v;
}

}  // namespace
