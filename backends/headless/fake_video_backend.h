#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/video_backend.h"

// A video backend with no decoder, for tests and the test driver: it reads
// the file's length from its MP4 header, then lets the position run with
// the app's clock (times its speed) while playing, so every playback is
// exact on a virtual clock. Its picture is generated: a dark frame with the
// file's name, the time and a progress line, enough for a screenshot to
// show what plays, new 30 times a second of the video. Like every backend
// it draws no captions (the app does). Buffering happens only when a test
// asks for it.
class FakeVideoBackend : public VideoBackend {
public:
    explicit FakeVideoBackend(const Clock& clock) : clock_(clock) { status_.soundOut = false; }

    void load(const std::string& file) override;
    void play() override;
    void pause() override;
    void stop() override;
    void close() override;
    void seek(double seconds, SeekMode mode, bool exact) override;
    void setVolume(double volume) override;
    void setMuted(bool muted) override;
    void setCaptionsVisible(bool visible) override;
    void setSpeed(double speed) override;
    void update() override;
    const VideoStatus& status() const override { return status_; }
    bool newPicture() const override;
    VideoFrame frame(int w, int h) override;

    // Waits for the cache from now on, with the cache this full (0..1); the position holds still.
    void startBuffering(double fill);
    // The cache is full again.
    void endBuffering();
    // Says the file's sound goes out of a speaker, as a real backend's does (by default it plays none).
    void setSoundOut(bool out) { soundOut_ = status_.soundOut = out; }
    // The file that load() was last given ("" after close()).
    const std::string& file() const { return file_; }
    // Number of seek commands received (a drag seeks as it goes).
    int seeks() const { return seeks_; }
    // Reads the length in seconds from an MP4 file's movie header; negative if it has none.
    static double mp4DurationS(const std::vector<std::uint8_t>& bytes);

private:
    // Moves the position on to the clock's time.
    void advance();
    // The picture of the video's 30 per second that the position stands on.
    int pictureIndex() const;

    const Clock& clock_;
    VideoStatus status_;
    bool soundOut_ = false;
    std::string file_;
    double lastMs_ = 0.0;
    int seeks_ = 0;

    std::vector<std::uint8_t> pixels_;
    int frameW_ = 0, frameH_ = 0;
    std::string frameKey_;   // what the last generated picture showed
    int shownPicture_ = -1;  // the picture index frame() last returned
};
