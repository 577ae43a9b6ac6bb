#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/video_backend.h"

struct mpv_handle;
struct mpv_render_context;

// The real video backend: libmpv decodes, keeps audio and video in step,
// seeks, sets volume, mute and speed (keeping the pitch); it shows no
// captions (the app draws them). Its software render API paints each new picture into our own
// 64-byte aligned buffer on the app's thread. mpv is started so that it
// reads nothing outside the app (no config, no scripts, no key bindings,
// no files found beside the video) and stays off the terminal; its errors
// go to stderr. mpv's own threads only ever set a flag that a new picture
// is ready; every mpv call comes from the app's thread.
class MpvVideoBackend : public VideoBackend {
public:
    // audioOutput: mpv's "ao" ("null" for no sound device); empty: mpv's default.
    // Throws std::runtime_error if mpv cannot start.
    explicit MpvVideoBackend(const std::string& audioOutput = "");
    ~MpvVideoBackend() override;
    MpvVideoBackend(const MpvVideoBackend&) = delete;
    MpvVideoBackend& operator=(const MpvVideoBackend&) = delete;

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

    // Pictures rendered so far (for measurements).
    long framesRendered() const { return framesRendered_; }

private:
    struct FreeDeleter {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    static void onRenderUpdate(void* self);
    void command(std::initializer_list<const char*> args);
    void setFlag(const char* name, bool value);
    void setDouble(const char* name, double value);
    // Whether the position stands at the file's end (by position, whatever mpv's eof flag says).
    bool atEnd() const;

    mpv_handle* mpv_ = nullptr;
    mpv_render_context* render_ = nullptr;
    std::atomic<bool> redraw_{false};
    VideoStatus status_;
    bool pauseProperty_ = true;   // mpv's own pause property
    bool eofReached_ = false;     // mpv's own eof-reached property
    bool soundOut_ = true;        // mpv's sound goes to a device (its current-ao is not its null output)
    bool awaitingStart_ = false;  // end-of-file events before the new file's start belong to the old one
    bool fileLoaded_ = false;     // mpv has opened the file (its length may still be on its way)
    std::unique_ptr<std::uint8_t, FreeDeleter> buffer_;
    int bufW_ = 0, bufH_ = 0;
    int videoW_ = 0, videoH_ = 0;  // the video's own picture size (0 until known)
    std::size_t stride_ = 0;
    bool haveFrame_ = false;
    long framesRendered_ = 0;
};
