#pragma once

#include <future>
#include <memory>
#include <string>

#include "platform/video_backend.h"

// The video backend, loaded late: a stand-in that, once warmed (when the
// learner enters the lessons, or the one game screen with a player),
// loads the libmpv module and starts the real backend on a thread of its
// own, so that the first lesson opens at once; a lesson asked for before
// that waits for the start or makes it on the app's thread. Nothing of
// the module is loaded before it is warmed or used. A module that cannot
// be loaded or a player that cannot start leaves every lesson in the
// error state with a clear message; the app goes on.
class DeferredVideoBackend : public VideoBackend {
public:
    // The module's path; nothing is loaded yet.
    explicit DeferredVideoBackend(std::string modulePath) : path_(std::move(modulePath)) {}
    ~DeferredVideoBackend() override;
    DeferredVideoBackend(const DeferredVideoBackend&) = delete;
    DeferredVideoBackend& operator=(const DeferredVideoBackend&) = delete;

    // Starts loading the module and the real backend in the background (once).
    void warm() override;
    // Whether the module has been asked for (warmed or used).
    bool asked() const { return started_.valid() || tried_; }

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
    const VideoStatus& status() const override;
    bool newPicture() const override;
    VideoFrame frame(int w, int h) override;

private:
    // What starting gives: the module's handle (kept until the process
    // ends, since some of libmpv's libraries do not unload cleanly) and
    // the real backend, or the reason there is none (the loader's reason
    // is read on the thread that called dlopen, since it keeps it per thread).
    struct Started {
        void* handle = nullptr;
        std::unique_ptr<VideoBackend> backend;
        std::string error;
    };
    // Loads the module and makes the backend (on whichever thread calls it).
    static Started start(const std::string& path);
    // The real backend, waited for or made on first use; nullptr if it cannot be had.
    VideoBackend* backend();

    std::string path_;
    std::future<Started> started_;
    bool tried_ = false;
    void* handle_ = nullptr;
    std::unique_ptr<VideoBackend> real_;
    VideoStatus failed_;  // what a backend that cannot start reports
};
