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

#include "platform/sdl/mpv_video_backend.h"

namespace {

namespace fs = std::filesystem;

constexpr int kW = 320, kH = 180;

struct Clip {
    std::string video, captions, broken;
};

// A 3 s test picture with a tone and one caption over its whole length,
// made once with ffmpeg.
const Clip& clip()
{
    static const Clip c = [] {
        const fs::path dir = fs::path(TABUH_BINARY_DIR) / "_test_mpv_clip";
        fs::create_directories(dir);
        Clip c{(dir / "clip.mp4").string(), (dir / "clip.vtt").string(), (dir / "broken.mp4").string()};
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
        std::ofstream(c.captions + own) << "WEBVTT\n\n00:00.000 --> 00:03.000\nTHE CAPTION IS SHOWN HERE\n";
        std::ofstream(c.broken + own) << "this is not a video file, only some text with an mp4 name\n";
        for (const std::string* f : {&c.video, &c.captions, &c.broken})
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
        b.load(clip().video, clip().captions);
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

TEST_F(MpvBackend, CaptionsOnAndOffChangeThePicture)
{
    loadClip();
    seekTo(1.0, VideoBackend::SeekMode::Absolute, 1.0);
    b.setCaptionsVisible(true);
    ASSERT_TRUE(waitFor(b, [](const VideoStatus& s) { return s.captionsVisible; }));
    b.frame(kW / 2, kH / 2);  // a new size forces a fresh picture at the full size next
    const auto on = freshPicture(b);
    ASSERT_FALSE(on.empty());
    // mpv applies a visibility change to the pictures it renders next, not
    // always to the very next one: take fresh pictures until it shows (bounded).
    auto pictureUntil = [&](const std::function<bool(const std::vector<std::uint8_t>&)>& shows) {
        std::vector<std::uint8_t> pic;
        for (int i = 0; i < 40; ++i) {
            b.frame(kW / 2, kH / 2);
            pic = freshPicture(b);
            if (!pic.empty() && shows(pic))
                break;
        }
        return pic;
    };
    b.setCaptionsVisible(false);
    ASSERT_TRUE(waitFor(b, [](const VideoStatus& s) { return !s.captionsVisible; }));
    const auto off = pictureUntil([&](const auto& p) { return differingPixels(on, p) > 300; });
    EXPECT_GT(differingPixels(on, off), 300) << "the caption's text is drawn into the picture";
    b.setCaptionsVisible(true);
    ASSERT_TRUE(waitFor(b, [](const VideoStatus& s) { return s.captionsVisible; }));
    const auto onAgain = pictureUntil([&](const auto& p) { return differingPixels(off, p) > 300; });
    EXPECT_GT(differingPixels(off, onAgain), 300) << "the caption comes back";
}

TEST_F(MpvBackend, AMissingFileGivesTheErrorState)
{
    b.load(clip().video + ".missing", "");
    EXPECT_TRUE(waitFor(
        b, [](const VideoStatus& s) { return !s.error.empty(); }, 2));
    EXPECT_FALSE(b.status().loaded);
    EXPECT_NE(b.status().error.find("clip.mp4.missing"), std::string::npos) << b.status().error;
    EXPECT_EQ(b.frame(kW, kH).pixels, nullptr);
}

TEST_F(MpvBackend, AFileThatIsNoVideoGivesTheErrorStateAndAGoodFileLoadsAfterIt)
{
    b.load(clip().broken, "");
    EXPECT_TRUE(waitFor(b, [](const VideoStatus& s) { return !s.error.empty(); }));
    EXPECT_FALSE(b.status().loaded);
    loadClip();
    EXPECT_TRUE(b.status().error.empty());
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
