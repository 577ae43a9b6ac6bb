#include "platform/sdl/deferred_video_backend.h"

#include <dlfcn.h>

namespace {

using Factory = VideoBackend* (*)(char*, std::size_t);

void* openModule(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }

}  // namespace

DeferredVideoBackend::~DeferredVideoBackend()
{
    // The backend goes first; the module stays loaded until the process
    // ends, since some of libmpv's libraries do not unload cleanly. (A load
    // still under way is waited for by the future's own destructor.)
    real_.reset();
}

void DeferredVideoBackend::startLoading()
{
    if (!module_.valid() && !tried_)
        module_ = std::async(std::launch::async, openModule, path_);
}

VideoBackend* DeferredVideoBackend::backend()
{
    if (real_ || tried_)
        return real_.get();
    tried_ = true;
    handle_ = module_.valid() ? module_.get() : openModule(path_);
    if (!handle_) {
        const char* why = dlerror();
        failed_.error = std::string("the video player cannot be loaded: ") + (why ? why : path_);
        return nullptr;
    }
    auto create = reinterpret_cast<Factory>(dlsym(handle_, "tabuhCreateMpvBackend"));
    if (!create) {
        failed_.error = "the video player cannot be loaded: " + path_ + " has no backend";
        return nullptr;
    }
    char error[512] = "";
    real_.reset(create(error, sizeof error));
    if (!real_)
        failed_.error = std::string("the video player cannot start: ") + error;
    return real_.get();
}

// Every command goes to the real backend, once there is one.
void DeferredVideoBackend::load(const std::string& file, const std::string& captionsFile)
{
    if (auto* b = backend())
        b->load(file, captionsFile);
}
void DeferredVideoBackend::play() { if (auto* b = backend()) b->play(); }
void DeferredVideoBackend::pause() { if (auto* b = backend()) b->pause(); }
void DeferredVideoBackend::stop() { if (auto* b = backend()) b->stop(); }
void DeferredVideoBackend::close() { if (auto* b = backend()) b->close(); }
void DeferredVideoBackend::seek(double seconds, SeekMode mode, bool exact) { if (auto* b = backend()) b->seek(seconds, mode, exact); }
void DeferredVideoBackend::setVolume(double volume) { if (auto* b = backend()) b->setVolume(volume); }
void DeferredVideoBackend::setMuted(bool muted) { if (auto* b = backend()) b->setMuted(muted); }
void DeferredVideoBackend::setCaptionsVisible(bool visible) { if (auto* b = backend()) b->setCaptionsVisible(visible); }
void DeferredVideoBackend::setCaptionLift(double fraction) { if (auto* b = backend()) b->setCaptionLift(fraction); }
void DeferredVideoBackend::update() { if (real_) real_->update(); }

const VideoStatus& DeferredVideoBackend::status() const
{
    return real_ ? real_->status() : failed_;
}

VideoFrame DeferredVideoBackend::frame(int w, int h)
{
    return real_ ? real_->frame(w, h) : VideoFrame{};
}
