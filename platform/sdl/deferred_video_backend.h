#pragma once

#include <future>
#include <memory>
#include <string>

#include "platform/video_backend.h"

// The video backend, loaded late: a stand-in that loads the libmpv module
// on a thread of its own once asked to (after the first frame), and creates
// the real backend on the app's thread at its first use. A module that
// cannot be loaded or a player that cannot start leaves every lesson in
// the error state with a clear message; the app goes on.
class DeferredVideoBackend : public VideoBackend {
public:
    // The module's path; nothing is loaded yet.
    explicit DeferredVideoBackend(std::string modulePath) : path_(std::move(modulePath)) {}
    ~DeferredVideoBackend() override;
    // Starts loading the module in the background.
    void startLoading();

    void load(const std::string& file, const std::string& captionsFile) override;
    void play() override;
    void pause() override;
    void stop() override;
    void close() override;
    void seek(double seconds, SeekMode mode, bool exact) override;
    void setVolume(double volume) override;
    void setMuted(bool muted) override;
    void setCaptionsVisible(bool visible) override;
    void setCaptionLift(double fraction) override;
    void update() override;
    const VideoStatus& status() const override;
    VideoFrame frame(int w, int h) override;

private:
    // The module as loaded: dlopen's handle, or nullptr and the loader's
    // reason (read on the thread that called dlopen, since the loader keeps
    // its error per thread).
    struct Module {
        void* handle = nullptr;
        std::string error;
    };
    // Loads the module (on whichever thread calls it).
    static Module openModule(const std::string& path);
    // The real backend, made on first use; nullptr if it cannot be had.
    VideoBackend* backend();

    std::string path_;
    std::future<Module> module_;
    void* handle_ = nullptr;
    bool tried_ = false;
    std::unique_ptr<VideoBackend> real_;
    VideoStatus failed_;  // what a backend that cannot start reports
};
