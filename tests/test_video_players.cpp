// The video players with the fake backend on a virtual clock: the settings
// table against the artwork and the built lessons, what every control of
// the bar does, the bar's timing, the drags, the keys, the error state, and
// the players inside the whole app (set-up on every entry, stop on leave).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "app/screen_map.h"
#include "app_fixture.h"
#include "assets/artwork.h"
#include "platform/headless/fake_video_backend.h"
#include "platform/headless/virtual_clock.h"
#include "sim/protocol_json.h"
#include "video/player_settings.h"
#include "video/video_players.h"

namespace {

namespace fs = std::filesystem;

const std::string kVideoDir = std::string(TABUH_ASSET_DIR) + "/videos";

Artwork builtArtwork()
{
    std::ifstream in(std::string(TABUH_ASSET_DIR) + "/artwork/screens.json");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Artwork::parse(text, "screens.json");
}

std::vector<std::uint8_t> fileBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double centreX(const Rect& r) { return r.x + r.w / 2; }
double centreY(const Rect& r) { return r.y + r.h / 2; }

// ---- [SECTION] The settings table and the lessons --------------------------

TEST(PlayerSettings, ElevenPlayersOnTheScreensThatHaveOne)
{
    ASSERT_EQ(playerSettings().size(), 11u);
    std::set<std::string> table, map;
    for (const auto& p : playerSettings())
        table.insert(std::string(p.screen));
    for (const auto& s : ScreenMap::all())
        if (s.videoPlayer)
            map.insert(std::string(s.name));
    EXPECT_EQ(table.size(), 11u) << "one row per screen";
    EXPECT_EQ(table, map);
    EXPECT_EQ(playerSettingsFor("MediumMarawisChoice")->video, "Marawis.mp4");
    EXPECT_EQ(playerSettingsFor("MainMenu"), nullptr);
}

TEST(PlayerSettings, EveryPlayerStandsInItsArtworkFrameWithA16To9PictureRoomForTheBar)
{
    const Artwork art = builtArtwork();
    for (const auto& p : playerSettings()) {
        SCOPED_TRACE(std::string(p.screen));
        const Artwork::Screen* s = art.screen(p.screen);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(p.stage.x, s->video.x);
        EXPECT_EQ(p.stage.y, s->video.y);
        EXPECT_EQ(p.stage.w, s->video.w);
        EXPECT_EQ(p.stage.h, s->video.h);
        EXPECT_NEAR(p.stage.w * 9.0 / 16.0, p.stage.h, 1.0);
        EXPECT_GE(p.stage.w, 330.0);
        EXPECT_GE(p.stage.h, 60.0);
        EXPECT_LE(p.stage.x + p.stage.w, kStageWidth);
        EXPECT_LE(p.stage.y + p.stage.h, kStageHeight);
        // Nothing the screen's buttons cover is under the player.
        for (const auto& [role, b] : s->buttons)
            EXPECT_FALSE(p.stage.overlaps(b.box)) << role;
    }
}

TEST(PlayerSettings, EveryLessonIsBuiltSmallWithItsCaptionsAndLastsTwentyToFortySeconds)
{
    for (const auto& p : playerSettings()) {
        SCOPED_TRACE(std::string(p.video));
        const fs::path video = fs::path(kVideoDir) / std::string(p.video);
        const fs::path captions = fs::path(kVideoDir) / p.captions();
        ASSERT_TRUE(fs::is_regular_file(video));
        ASSERT_TRUE(fs::is_regular_file(captions));
        EXPECT_LT(fs::file_size(video), 3u * 1024 * 1024);
        const double d = FakeVideoBackend::mp4DurationS(fileBytes(video));
        EXPECT_GE(d, 20.0);
        EXPECT_LE(d, 40.0);
        const auto vtt = fileBytes(captions);
        EXPECT_EQ(std::string(vtt.begin(), vtt.begin() + 6), "WEBVTT");
    }
}

TEST(PlayerSettings, TheBarFitsTheSmallestPlayer)
{
    const BarLayout l = BarLayout::of({0, 0, 330, 185.6});
    const Rect controls[] = {l.playPause, l.stop, l.seekFrame, l.mute, l.volumeHit, l.captions, l.fullScreen};
    for (std::size_t i = 0; i < std::size(controls); ++i) {
        EXPECT_GE(controls[i].x, l.bar.x) << i;
        EXPECT_LE(controls[i].x + controls[i].w, l.bar.x + l.bar.w) << i;
        for (std::size_t j = i + 1; j < std::size(controls); ++j)
            EXPECT_FALSE(controls[i].overlaps(controls[j])) << i << " and " << j;
    }
    EXPECT_GE(l.seekTrack.w, 150.0);
    EXPECT_GE(l.seekHit.h, 28.0) << "a finger can take the seek bar";
}

// ---- [SECTION] The bar with the fake backend -------------------------------

class Bar : public ::testing::Test {
protected:
    // Runs display frames up to the app clock's time t.
    void runTo(double t)
    {
        while (frameMs + 1000.0 / 60 <= t + 1e-9) {
            frameMs += 1000.0 / 60;
            clock.setMs(frameMs);
            players.frame();
        }
        clock.setMs(t);
    }
    void runFor(double ms) { runTo(clock.nowMs() + ms); }
    void setUp(const char* screen)
    {
        players.setUp(screen);
        players.frame();
    }
    bool tap(double x, double y, int finger = 1)
    {
        const bool down = players.pointerDown(finger, x, y);
        players.pointerUp(finger, x, y);
        return down;
    }
    void tapAt(const Rect& r) { tap(centreX(r), centreY(r)); }
    // Shows the bar if it is hidden, by a tap on the picture.
    void showBar()
    {
        if (!players.bar().shown())
            tapAt(players.bar().layout().picture);
        ASSERT_TRUE(players.bar().shown());
    }
    BarLayout layout() const { return players.bar().layout(); }
    const VideoStatus& status() const { return fake.status(); }

    VirtualClock clock;
    FakeVideoBackend fake{clock};
    VideoPlayers players{fake, clock, kVideoDir};
    double frameMs = 0;
};

TEST_F(Bar, AVideoScreenStartsPlayingWithItsBarShownTheGameScreenWaitsPaused)
{
    setUp("RebanaVideo");
    EXPECT_TRUE(players.bar().playing());
    EXPECT_TRUE(players.bar().shown());
    EXPECT_EQ(fake.file(), kVideoDir + "/Rebana.mp4");
    EXPECT_TRUE(status().captionsVisible);
    runFor(2000);
    EXPECT_NEAR(status().positionS, 2.0, 0.02);

    setUp("MediumMarawisChoice");
    EXPECT_EQ(fake.file(), kVideoDir + "/Marawis.mp4");
    EXPECT_FALSE(players.bar().playing());
    runFor(10000);
    EXPECT_TRUE(players.bar().shown()) << "the bar stays while paused";
    EXPECT_EQ(status().positionS, 0.0);
}

struct ControlCase {
    const char* name;
    Rect BarLayout::*control;
    bool playing;       // playing after the tap
    double positionS;   // position right after the tap (15 s before it)
    bool muted, captions, fullScreen;
};

class BarControls : public Bar, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(BarControls, EachControlDoesItsOneThing)
{
    const ControlCase& c = GetParam();
    setUp("RebanaVideo");
    runTo(15000);
    showBar();
    tapAt(layout().*c.control);
    EXPECT_EQ(players.bar().playing(), c.playing);
    EXPECT_NEAR(status().positionS, c.positionS, 1e-6);
    EXPECT_EQ(status().muted, c.muted);
    EXPECT_EQ(status().captionsVisible, c.captions);
    EXPECT_EQ(players.bar().fullScreen(), c.fullScreen);
    EXPECT_TRUE(players.bar().shown());
}

INSTANTIATE_TEST_SUITE_P(All, BarControls,
    ::testing::Values(
        //           control               playing position muted  captions full screen
        ControlCase{"PlayPause", &BarLayout::playPause, false, 15.0, false, true, false},
        ControlCase{"Stop", &BarLayout::stop, false, 0.0, false, true, false},
        ControlCase{"Back", &BarLayout::back, true, 5.0, false, true, false},
        ControlCase{"Forward", &BarLayout::forward, true, 25.0, false, true, false},
        ControlCase{"Mute", &BarLayout::mute, true, 15.0, true, true, false},
        ControlCase{"Captions", &BarLayout::captions, true, 15.0, false, false, false},
        ControlCase{"FullScreen", &BarLayout::fullScreen, true, 15.0, false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Bar, SecondTapsUndoPlayPauseMuteCaptionsAndFullScreen)
{
    setUp("KetipungVideo");
    runTo(1000);
    for (Rect BarLayout::*control : {&BarLayout::playPause, &BarLayout::mute, &BarLayout::captions, &BarLayout::fullScreen}) {
        tapAt(layout().*control);
        tapAt(layout().*control);
    }
    EXPECT_TRUE(players.bar().playing());
    EXPECT_FALSE(status().muted);
    EXPECT_TRUE(status().captionsVisible);
    EXPECT_FALSE(players.bar().fullScreen());
    EXPECT_EQ(players.bar().area().x, 176.0);
    EXPECT_EQ(players.bar().area().w, 560.0);
}

TEST_F(Bar, FullScreenCoversTheWholeStageAndItsBarGoesWithIt)
{
    setUp("MediumMarawisChoice");
    tapAt(layout().fullScreen);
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
    tapAt(layout().fullScreen);
    EXPECT_EQ(players.bar().area().w, 464.0);
    EXPECT_FALSE(players.pointerDown(2, 600, 200)) << "outside the player again";
}

TEST_F(Bar, BackAndForwardStopAtTheEndsOfTheFile)
{
    setUp("TamVideo");
    runTo(3000);
    tapAt(layout().back);
    EXPECT_EQ(status().positionS, 0.0);
    players.key("Left");
    EXPECT_EQ(status().positionS, 0.0);
    for (int i = 0; i < 5; ++i)
        tapAt(layout().forward);
    EXPECT_EQ(status().positionS, status().durationS);
    EXPECT_TRUE(status().ended);
    EXPECT_FALSE(players.bar().playing());
    tapAt(layout().playPause);
    EXPECT_TRUE(players.bar().playing()) << "play at the end starts over";
    EXPECT_EQ(status().positionS, 0.0);
}

TEST_F(Bar, AButtonActsWhenReleasedOverItAndNotWhenTheFingerSlidesOff)
{
    setUp("IcikVideo");
    const Rect m = layout().mute;
    ASSERT_TRUE(players.pointerDown(3, centreX(m), centreY(m)));
    EXPECT_FALSE(status().muted) << "nothing yet on the way down";
    players.pointerUp(3, centreX(m), centreY(m));
    EXPECT_TRUE(status().muted);
    players.pointerDown(3, centreX(m), centreY(m));
    players.pointerUp(3, centreX(layout().picture), layout().picture.y + 10);
    EXPECT_TRUE(status().muted) << "released elsewhere: no effect";
}

TEST_F(Bar, HidesThreeSecondsAfterTheLastTouchWhilePlaying)
{
    setUp("JidorVideo");
    runTo(ControlBar::kHideAfterMs - 20);
    EXPECT_TRUE(players.bar().shown());
    runTo(ControlBar::kHideAfterMs + 20);
    EXPECT_FALSE(players.bar().shown());

    // A tap on the picture shows it, without acting on the control under the finger.
    const double t0 = clock.nowMs();
    tapAt(layout().playPause);
    EXPECT_TRUE(players.bar().shown());
    EXPECT_TRUE(players.bar().playing());
    runTo(t0 + 2000);
    tapAt(layout().mute);  // a touch on the bar starts the 3 s again
    runTo(t0 + 4500);
    EXPECT_TRUE(players.bar().shown());
    runTo(t0 + 2000 + ControlBar::kHideAfterMs + 20);
    EXPECT_FALSE(players.bar().shown());
}

TEST_F(Bar, StaysWhilePausedAndHidesOnceItPlaysAgain)
{
    setUp("BalasikVideo");
    tapAt(layout().playPause);
    runFor(20000);
    EXPECT_TRUE(players.bar().shown());
    const double t = clock.nowMs();
    tapAt(layout().playPause);
    runTo(t + ControlBar::kHideAfterMs + 20);
    EXPECT_FALSE(players.bar().shown());
}

TEST_F(Bar, ATapOnThePictureHidesTheShownBar)
{
    setUp("RebanaVideo");
    ASSERT_TRUE(players.bar().shown());
    const Rect p = layout().picture;
    EXPECT_TRUE(tap(centreX(p), p.y + 20));
    EXPECT_FALSE(players.bar().shown());
    EXPECT_TRUE(tap(centreX(p), p.y + 20));
    EXPECT_TRUE(players.bar().shown());
    EXPECT_FALSE(tap(100, 440)) << "a tap beside the player is not the player's";
}

TEST_F(Bar, DraggingTheSeekBarFollowsTheFingerAndLandsWhereItIsLetGo)
{
    setUp("BasStealVideo");
    runTo(2000);
    const BarLayout l = layout();
    const double d = status().durationS;
    auto xAt = [&](double f) { return l.seekTrack.x + f * l.seekTrack.w; };
    // The hit area is larger than the thin track: a finger just above it takes it.
    ASSERT_TRUE(players.pointerDown(4, xAt(0.25), l.seekTrack.y - 8));
    EXPECT_TRUE(players.bar().seeking());
    EXPECT_NEAR(status().positionS, 0.25 * d, 1e-6) << "a touch on the bar seeks there at once";
    const int seeksBefore = fake.seeks();
    for (int i = 1; i <= 30; ++i) {
        clock.setMs(clock.nowMs() + 10);
        EXPECT_TRUE(players.pointerMove(4, xAt(0.25 + i * 0.01), l.seekTrack.y));
    }
    EXPECT_NEAR(players.bar().shownPositionS(), 0.55 * d, 1e-6) << "the handle follows the finger";
    EXPECT_LE(fake.seeks() - seeksBefore, 4) << "a drag seeks at most every 100 ms";
    // Dragged past the end of the bar: clamped to the file.
    players.pointerMove(4, xAt(1.4), l.seekTrack.y);
    EXPECT_NEAR(players.bar().shownPositionS(), d, 1e-6);
    players.pointerUp(4, xAt(0.75), l.seekTrack.y + 30);
    EXPECT_FALSE(players.bar().seeking());
    EXPECT_NEAR(status().positionS, 0.75 * d, 1e-6);
    runFor(ControlBar::kHideAfterMs - 50);
    EXPECT_TRUE(players.bar().shown()) << "the drag counts as touching";
}

TEST_F(Bar, AHeldSeekIsSentOnTheNextFrameWhenTheFingerStops)
{
    setUp("BasStealVideo");
    const BarLayout l = layout();
    players.pointerDown(4, l.seekTrack.x, centreY(l.seekTrack));
    players.pointerMove(4, l.seekTrack.x + l.seekTrack.w / 2, centreY(l.seekTrack));
    runFor(ControlBar::kDragSeekEveryMs + 20);
    EXPECT_NEAR(status().positionS, status().durationS / 2, 0.15) << "sent, then played on";
    players.pointerUp(4, l.seekTrack.x + l.seekTrack.w / 2, centreY(l.seekTrack));
}

TEST_F(Bar, DraggingTheVolumeBarSetsTheVolumeAndUnmutes)
{
    setUp("TamborinVideo");
    const BarLayout l = layout();
    tapAt(l.mute);
    ASSERT_TRUE(status().muted);
    players.pointerDown(5, l.volumeTrack.x - 3, centreY(l.volumeTrack));
    EXPECT_EQ(status().volume, 0.0);
    EXPECT_TRUE(status().muted) << "volume 0 leaves it muted";
    players.pointerMove(5, l.volumeTrack.x + l.volumeTrack.w / 2, centreY(l.volumeTrack));
    EXPECT_EQ(status().volume, 50.0);
    EXPECT_FALSE(status().muted);
    players.pointerUp(5, l.volumeTrack.x + l.volumeTrack.w * 2, centreY(l.volumeTrack));
    EXPECT_EQ(status().volume, 100.0);
}

TEST_F(Bar, DesktopKeysWorkThePlayerAndShowTheBar)
{
    setUp("MarawisVideo");
    runTo(12000);
    ASSERT_FALSE(players.bar().shown());
    EXPECT_TRUE(players.key("Space"));
    EXPECT_FALSE(players.bar().playing());
    EXPECT_TRUE(players.bar().shown());
    EXPECT_TRUE(players.key("Left"));
    EXPECT_NEAR(status().positionS, 7.0, 1e-6);
    EXPECT_TRUE(players.key("Right"));
    EXPECT_TRUE(players.key("Right"));
    EXPECT_NEAR(status().positionS, 17.0, 1e-6);
    EXPECT_TRUE(players.key("M"));
    EXPECT_TRUE(status().muted);
    EXPECT_TRUE(players.key("C"));
    EXPECT_FALSE(status().captionsVisible);
    EXPECT_TRUE(players.key("F"));
    EXPECT_TRUE(players.bar().fullScreen());
    EXPECT_TRUE(players.key("Space"));
    EXPECT_TRUE(players.bar().playing());
    EXPECT_FALSE(players.key("Q"));
    EXPECT_FALSE(players.key("Return"));
}

TEST_F(Bar, BufferingHoldsThePositionAndShowsInTheState)
{
    setUp("RebanaVideo");
    runTo(1000);
    fake.startBuffering(0.4);
    runFor(2000);
    EXPECT_NEAR(status().positionS, 1.0, 1e-6);
    EXPECT_TRUE(videoJson(players)["buffering"].get<bool>());
    EXPECT_TRUE(players.bar().playing()) << "waiting, not paused";
    fake.endBuffering();
    runFor(500);
    EXPECT_NEAR(status().positionS, 1.5, 0.02);
    EXPECT_FALSE(videoJson(players)["buffering"].get<bool>());
}

TEST_F(Bar, CaptionsRiseClearOfTheBarWhileItShows)
{
    setUp("RebanaVideo");
    const BarLayout l = layout();
    EXPECT_NEAR(fake.captionLift(), (l.picture.y + l.picture.h - l.bar.y) / l.picture.h, 1e-9);
    runTo(ControlBar::kHideAfterMs + 20);
    EXPECT_EQ(fake.captionLift(), 0.0);
}

TEST_F(Bar, TheFakeShowsTheCaptionOfTheMoment)
{
    setUp("RebanaVideo");
    EXPECT_NE(fake.captionNow().find("rebana"), std::string::npos) << fake.captionNow();
    players.key("C");
    EXPECT_EQ(fake.captionNow(), "");
}

TEST(BarErrors, AMissingLessonShowsAMessageAndTakesNoInput)
{
    VirtualClock clock;
    FakeVideoBackend fake(clock);
    VideoPlayers players(fake, clock, "/nonexistent/videos");
    players.setUp("RebanaVideo");
    players.frame();
    EXPECT_FALSE(fake.status().error.empty());
    EXPECT_NE(players.errorMessage().find("Rebana.mp4"), std::string::npos) << players.errorMessage();
    const Rect p = playerSettingsFor("RebanaVideo")->stage;
    EXPECT_FALSE(players.pointerDown(1, centreX(p), centreY(p)));
    EXPECT_FALSE(players.key("Space"));
    const auto d = videoJson(players);
    EXPECT_FALSE(d["playing"].get<bool>());
    EXPECT_TRUE(d["error"].is_string());
}

TEST(BarErrors, AFileThatIsNoVideoIsAnErrorToo)
{
    const fs::path dir = fs::path(TABUH_BINARY_DIR) / "_test_video_players";
    fs::create_directories(dir);
    std::ofstream(dir / "Tam.mp4") << "not a video";
    VirtualClock clock;
    FakeVideoBackend fake(clock);
    VideoPlayers players(fake, clock, dir.string());
    players.setUp("TamVideo");
    EXPECT_NE(players.errorMessage().find("not a playable video"), std::string::npos) << players.errorMessage();
}

// ---- [SECTION] The players in the whole app --------------------------------

struct AppWithVideo : AppFixture {
    explicit AppWithVideo(const std::string& dir = kVideoDir) : players(fake, clock, dir) { app.setVideoHost(&players); }
    ~AppWithVideo() { app.setVideoHost(nullptr); }
    void toVideoMenu()
    {
        finishIntro();
        ASSERT_TRUE(app.tapRole("videos"));
        ASSERT_TRUE(app.tapRole("next"));
        ASSERT_EQ(screen(), "VideoMenu");
    }
    FakeVideoBackend fake{clock};
    VideoPlayers players;
};

TEST(PlayersInTheApp, EnteringAgainAppliesTheSettingsAgainAndLeavingStopsPlayback)
{
    AppWithVideo f;
    f.toVideoMenu();
    EXPECT_TRUE(videoJson(f.players).is_null());
    ASSERT_TRUE(f.app.tapRole("Rebana"));
    auto d = videoJson(f.players);
    EXPECT_EQ(d["screen"], "RebanaVideo");
    EXPECT_EQ(d["file"], "Rebana.mp4");
    EXPECT_EQ(d["setups"], 1);
    EXPECT_TRUE(d["playing"].get<bool>());
    f.app.advanceTo(f.clock.nowMs() + 4000);
    EXPECT_NEAR(f.fake.status().positionS, 4.0, 0.02);

    // Paused, muted and in full screen, then left and entered again: the settings apply anew.
    f.app.keyDown("Space");
    f.app.keyDown("F");
    ASSERT_TRUE(f.app.tapRole("back"));
    EXPECT_EQ(f.screen(), "VideoMenu");
    EXPECT_TRUE(videoJson(f.players).is_null());
    EXPECT_EQ(f.fake.file(), "") << "leaving closes the lesson";
    EXPECT_FALSE(f.fake.status().loaded);
    ASSERT_TRUE(f.app.tapRole("Rebana"));
    d = videoJson(f.players);
    EXPECT_EQ(d["setups"], 2);
    EXPECT_TRUE(d["playing"].get<bool>());
    EXPECT_FALSE(d["fullScreen"].get<bool>());
    EXPECT_EQ(d["positionS"], 0.0);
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
    const Rect bar = f.players.bar().layout().playPause;
    f.app.pointerDown(1, centreX(bar), centreY(bar));
    f.app.pointerUp(1, centreX(bar), centreY(bar));
    EXPECT_TRUE(videoJson(f.players)["playing"].get<bool>()) << "a tap in the app reaches the bar";
    ASSERT_TRUE(f.app.tapRole("pattern 1"));
    EXPECT_EQ(f.screen(), "Medium_Marawis1");
    EXPECT_FALSE(f.fake.status().loaded) << "the lesson stops when the level starts";
}

TEST(PlayersInTheApp, AMissingLessonLeavesTheScreensButtonsWorking)
{
    AppWithVideo f("/nonexistent/videos");
    f.toVideoMenu();
    ASSERT_TRUE(f.app.tapRole("Jidor"));
    EXPECT_TRUE(videoJson(f.players)["error"].is_string());
    f.app.runFrames(10);
    const Rect p = playerSettingsFor("JidorVideo")->stage;
    f.app.pointerDown(1, centreX(p), centreY(p));
    f.app.pointerUp(1, centreX(p), centreY(p));
    ASSERT_TRUE(f.app.tapRole("back"));
    EXPECT_EQ(f.screen(), "VideoMenu");
}

}  // namespace
