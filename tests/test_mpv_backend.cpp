// The libmpv backend against a real clip, with no display and no sound
// device (ao=null, pictures through the software render API). mpv works
// asynchronously, so each step polls the backend until the property it
// waits for arrives, within a deadline.

#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "backends/sdl/mpv_video_backend.h"

namespace {

namespace fs = std::filesystem;

constexpr int kW = 320, kH = 180;

struct Clip {
    std::string video, captions, broken;
    std::string cut;  // a 6 s clip, its index first, cut to half its bytes
};

// A 3 s test picture with a tone and one caption over its whole length,
// made once with ffmpeg.
const Clip& clip()
{
    static const Clip c = [] {
        const fs::path dir = fs::path(TABUH_BINARY_DIR) / "_test_mpv_clip";
        fs::create_directories(dir);
        Clip c{(dir / "clip.mp4").string(), (dir / "clip.vtt").string(), (dir / "broken.mp4").string(),
            (dir / "cut.mp4").string()};
        // Test processes may run side by side: each writes its own files and
        // renames them into place, so a reader never sees half a file.
        const std::string own = "." + std::to_string(getpid());
        const std::string cmd =
            "ffmpeg -v error -y -f lavfi -i testsrc=size=320x180:rate=30:duration=3 "
            "-f lavfi -i sine=frequency=440:duration=3 -c:v libx264 -g 10 -pix_fmt yuv420p "
            "-c:a aac -shortest -f mp4 '" +
            c.video + own + "'";
        if (std::system(cmd.c_str()) != 0)
            throw std::runtime_error("ffmpeg could not make the test clip");
        const std::string cut =
            "ffmpeg -v error -y -f lavfi -i testsrc=size=160x90:rate=30:duration=6 "
            "-c:v libx264 -g 10 -pix_fmt yuv420p -movflags +faststart -f mp4 '" +
            c.cut + own + "'";
        if (std::system(cut.c_str()) != 0)
            throw std::runtime_error("ffmpeg could not make the clip to cut");
        fs::resize_file(c.cut + own, fs::file_size(c.cut + own) / 2);
        std::ofstream(c.captions + own) << "WEBVTT\n\n00:00.000 --> 00:03.000\nTHE CAPTION IS SHOWN HERE\n";
        std::ofstream(c.broken + own) << "this is not a video file, only some text with an mp4 name\n";
        for (const std::string* f : {&c.video, &c.captions, &c.broken, &c.cut})
            fs::rename(*f + own, *f);
        return c;
    }();
    return c;
}

// Polls the backend (events and pictures) until cond holds or 10 s pass.
bool waitFor(MpvVideoBackend& b, const std::function<bool(const VideoStatus&)>& cond, double seconds = 10)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        b.update();
        b.frame(kW, kH);
        if (cond(b.status()))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Waits for a freshly rendered picture and copies it.
std::vector<std::uint8_t> freshPicture(MpvVideoBackend& b)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        b.update();
        const VideoFrame f = b.frame(kW, kH);
        if (f.pixels && f.fresh) {
            std::vector<std::uint8_t> out;
            for (int y = 0; y < f.height; ++y)
                out.insert(out.end(), f.pixels + y * f.stride, f.pixels + y * f.stride + std::size_t(f.width) * 4);
            return out;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {};
}

// A picture of where the player now stands: mpv renders a seek's picture
// some time after it reports the new position, so pictures are taken
// (each at a new size first, which forces a fresh one) until two in a
// row are the same.
std::vector<std::uint8_t> settledPicture(MpvVideoBackend& b)
{
    std::vector<std::uint8_t> last;
    for (int k = 0; k < 20; ++k) {
        b.frame(kW / 2, kH / 2);
        std::vector<std::uint8_t> now = freshPicture(b);
        if (!now.empty() && now == last)
            return now;
        last = std::move(now);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}

// Number of pixels that differ clearly between two pictures.
int differingPixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    int n = 0;
    for (std::size_t i = 0; i + 3 < std::min(a.size(), b.size()); i += 4)
        if (std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 60)
            ++n;
    return n;
}

class MpvBackend : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_THROW(clip()); }
    // A loaded clip, paused at its start.
    void loadClip()
    {
        b.load(clip().video);
        ASSERT_TRUE(waitFor(b, [](const VideoStatus& s) { return s.loaded; })) << b.status().error;
        ASSERT_TRUE(waitFor(b, [](const VideoStatus& s) { return s.durationS > 0; }));
    }
    // Seeks exactly and waits until the position is there.
    void seekTo(double s, VideoBackend::SeekMode mode, double expect)
    {
        b.seek(s, mode, true);
        EXPECT_TRUE(waitFor(b, [&](const VideoStatus& st) { return std::abs(st.positionS - expect) < 0.05; }))
            << "position " << b.status().positionS << ", expected " << expect;
    }
    MpvVideoBackend b{"null"};
};

TEST_F(MpvBackend, LoadsPausedAtTheStartWithTheFileLength)
{
    loadClip();
    EXPECT_NEAR(b.status().durationS, 3.0, 0.1);
    EXPECT_TRUE(b.status().paused);
    EXPECT_LT(b.status().positionS, 0.05);
    EXPECT_TRUE(b.status().error.empty());
    const VideoFrame f = b.frame(kW, kH);
    ASSERT_NE(f.pixels, nullptr);
    EXPECT_EQ(f.width, kW);
    EXPECT_EQ(f.height, kH);
    EXPECT_EQ(f.stride % 64, 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(f.pixels) % 64, 0u);
}

TEST_F(MpvBackend, NeverRendersLargerThanTheVideoItself)
{
    // A bigger box gets the video's own size in the box's shape; the renderer stretches it.
    loadClip();
    struct Box {
        int w, h, gotW, gotH;
    };
    for (const Box& box :
        {Box{kW * 2, kH * 2, kW, kH}, Box{kW * 3, kH, kW * 3, kH}, Box{kW / 2, kH / 2, kW / 2, kH / 2}}) {
        VideoFrame f;
        for (int i = 0; i < 200 && !(f.pixels && f.width == box.gotW); ++i) {
            b.update();
            f = b.frame(box.w, box.h);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_NE(f.pixels, nullptr) << box.w << "x" << box.h;
        EXPECT_EQ(f.width, box.gotW) << box.w << "x" << box.h;
        EXPECT_EQ(f.height, box.gotH) << box.w << "x" << box.h;
    }
}

TEST_F(MpvBackend, PlaysAndPauses)
{
    loadClip();
    b.play();
    ASSERT_TRUE(waitFor(b, [](const VideoStatus& s) { return !s.paused && s.positionS > 0.4; }));
    b.pause();
    ASSERT_TRUE(waitFor(b, [](const VideoStatus& s) { return s.paused; }));
    EXPECT_FALSE(b.status().ended);
    b.play();
    EXPECT_TRUE(waitFor(b, [](const VideoStatus& s) { return !s.paused; })) << "resumes where it paused";
}

TEST_F(MpvBackend, SeeksExactlyBackAndForward)
{
    loadClip();
    seekTo(2.0, VideoBackend::SeekMode::Absolute, 2.0);
    seekTo(-1.5, VideoBackend::SeekMode::Relative, 0.5);
    seekTo(1.0, VideoBackend::SeekMode::Relative, 1.5);
    seekTo(0.0, VideoBackend::SeekMode::Absolute, 0.0);
}

TEST_F(MpvBackend, StopsAtTheStartAndPlaysAgain)
{
    loadClip();
    b.play();
    ASSERT_TRUE(waitFor(b, [](const VideoStatus& s) { return s.positionS > 0.4; }));
    b.stop();
    ASSERT_TRUE(waitFor(b, [](const VideoStatus& s) { return s.paused && s.positionS < 0.05; }));
    b.play();
    EXPECT_TRUE(waitFor(b, [](const VideoStatus& s) { return !s.paused && s.positionS > 0.4; }));
}

TEST_F(MpvBackend, PlaysToTheEndAndStartsOverOnPlay)
{
    loadClip();
    seekTo(2.5, VideoBackend::SeekMode::Absolute, 2.5);
    b.play();
    ASSERT_TRUE(waitFor(b, [](const VideoStatus& s) { return s.ended; }));
    EXPECT_TRUE(b.status().paused);
    EXPECT_TRUE(b.status().loaded) << "keep-open holds the file at its end";
    EXPECT_TRUE(b.status().error.empty()) << b.status().error;
    b.play();
    EXPECT_TRUE(waitFor(b, [](const VideoStatus& s) { return !s.ended && !s.paused && s.positionS < 2.0; }))
        << "ended " << b.status().ended << " paused " << b.status().paused << " at " << b.status().positionS;
}

TEST_F(MpvBackend, SetsVolumeAndMute)
{
    loadClip();
    b.setVolume(40);
    EXPECT_TRUE(waitFor(b, [](const VideoStatus& s) { return std::abs(s.volume - 40) < 0.01; }));
    b.setMuted(true);
    EXPECT_TRUE(waitFor(b, [](const VideoStatus& s) { return s.muted; }));
    b.setMuted(false);
    EXPECT_TRUE(waitFor(b, [](const VideoStatus& s) { return !s.muted; }));
    b.setVolume(250);
    EXPECT_TRUE(waitFor(b, [](const VideoStatus& s) { return std::abs(s.volume - 100) < 0.01; })) << "clamped to 100";
}

TEST_F(MpvBackend, NeverDrawsCaptionsItselfEvenWithACaptionFileBesideTheVideo)
{
    // The clip's caption file lies beside it under the same name: mpv must
    // neither find it nor draw it, whatever the captions setting says.
    loadClip();
    seekTo(1.0, VideoBackend::SeekMode::Absolute, 1.0);
    b.setCaptionsVisible(true);
    const auto on = settledPicture(b);
    ASSERT_FALSE(on.empty());
    EXPECT_TRUE(b.status().captionsVisible);
    b.setCaptionsVisible(false);
    const auto off = settledPicture(b);
    ASSERT_FALSE(off.empty());
    EXPECT_FALSE(b.status().captionsVisible) << "the setting is kept for the app to read";
    EXPECT_LT(differingPixels(on, off), 20) << "no caption text in mpv's picture";
}

TEST_F(MpvBackend, PlayStartsOverAfterSeekingPastTheEndAgainAndAgain)
{
    // Past the end once, then again: mpv clears eof-reached while it holds
    // the last picture, and play must still start from the beginning.
    for (int presses : {1, 2, 3}) {
        loadClip();
        for (int k = 0; k < presses; ++k) {
            b.seek(10, VideoBackend::SeekMode::Relative, true);
            waitFor(
                b, [](const VideoStatus&) { return false; }, 0.3);  // lets the seek land
            ASSERT_TRUE(waitFor(b, [](const VideoStatus& s) { return s.ended && s.positionS > 2.5; }))
                << "seek " << k + 1 << " of " << presses << ": at " << b.status().positionS;
        }
        b.play();
        EXPECT_TRUE(waitFor(b, [](const VideoStatus& s) { return !s.ended && !s.paused && s.positionS < 2.0; }))
            << presses << " seeks past the end: ended " << b.status().ended << " paused " << b.status().paused << " at "
            << b.status().positionS;
    }
}

TEST_F(MpvBackend, SetsTheSpeedAndKeepsItForTheNextFile)
{
    loadClip();
    for (double speed : {0.5, 0.75, 1.0}) {
        b.setSpeed(speed);
        EXPECT_TRUE(waitFor(b, [&](const VideoStatus& s) { return std::abs(s.speed - speed) < 1e-6; })) << speed;
    }
    b.setSpeed(0.5);
    ASSERT_TRUE(waitFor(b, [](const VideoStatus& s) { return std::abs(s.speed - 0.5) < 1e-6; }));
    loadClip();
    EXPECT_NEAR(b.status().speed, 0.5, 1e-6);
}

TEST_F(MpvBackend, AMissingFileGivesTheErrorState)
{
    b.load(clip().video + ".missing");
    EXPECT_TRUE(waitFor(
        b, [](const VideoStatus& s) { return !s.error.empty(); }, 2));
    EXPECT_FALSE(b.status().loaded);
    EXPECT_NE(b.status().error.find("clip.mp4.missing"), std::string::npos) << b.status().error;
    EXPECT_EQ(b.frame(kW, kH).pixels, nullptr);
}

TEST_F(MpvBackend, AFileThatIsNoVideoGivesTheErrorStateAndAGoodFileLoadsAfterIt)
{
    b.load(clip().broken);
    EXPECT_TRUE(waitFor(b, [](const VideoStatus& s) { return !s.error.empty(); }));
    EXPECT_FALSE(b.status().loaded);
    loadClip();
    EXPECT_TRUE(b.status().error.empty());
}

// A file cut short opens (its index is whole) and plays up to where its data
// ends; there it says that the file is damaged instead of showing the end.
TEST_F(MpvBackend, AFileCutShortSaysItIsDamagedWhereItEnds)
{
    b.load(clip().cut);
    ASSERT_TRUE(waitFor(b, [](const VideoStatus& s) { return s.loaded || !s.error.empty(); })) << b.status().error;
    ASSERT_TRUE(b.status().error.empty()) << b.status().error;
    EXPECT_NEAR(b.status().durationS, 6.0, 0.1);
    b.setSpeed(2.0);
    b.play();
    ASSERT_TRUE(waitFor(b, [](const VideoStatus& s) { return !s.error.empty(); })) << "at " << b.status().positionS;
    const std::string& error = b.status().error;
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    EXPECT_NE(error.find(" of 0:06"), std::string::npos) << error;
    EXPECT_LT(b.status().positionS, 5.0);
    b.setSpeed(1.0);
}

TEST_F(MpvBackend, CloseEndsPlayback)
{
    loadClip();
    b.play();
    ASSERT_TRUE(waitFor(b, [](const VideoStatus& s) { return s.positionS > 0.2; }));
    b.close();
    b.update();
    EXPECT_FALSE(b.status().loaded);
    EXPECT_EQ(b.frame(kW, kH).pixels, nullptr);
    loadClip();
}

}  // namespace
