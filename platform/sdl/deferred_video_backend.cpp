#include "platform/sdl/deferred_video_backend.h"

#include <dlfcn.h>

namespace {

using Factory = VideoBackend* (*)(char*, std::size_t);

}  // namespace

DeferredVideoBackend::Module DeferredVideoBackend::openModule(const std::string& path)
{
    Module m;
    m.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m.handle) {
        const char* why = dlerror();
        m.error = why ? why : path + ": no reason given";
    }
    return m;
}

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
    const Module m = module_.valid() ? module_.get() : openModule(path_);
    handle_ = m.handle;
    if (!handle_) {
        failed_.error = "the video player cannot be loaded: " + m.error;
        return nullptr;
    }
    dlerror();  // clears an older error, so that a missing symbol's reason is its own
    auto create = reinterpret_cast<Factory>(dlsym(handle_, "tabuhCreateMpvBackend"));
    if (!create) {
        const char* why = dlerror();
        failed_.error = "the video player cannot be loaded: " + path_ + " has no backend" +
                        (why ? std::string(" (") + why + ")" : "");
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
void DeferredVideoBackend::play()
{
    if (auto* b = backend())
        b->play();
}
void DeferredVideoBackend::pause()
{
    if (auto* b = backend())
        b->pause();
}
void DeferredVideoBackend::stop()
{
    if (auto* b = backend())
        b->stop();
}
void DeferredVideoBackend::close()
{
    if (auto* b = backend())
        b->close();
}
void DeferredVideoBackend::seek(double seconds, SeekMode mode, bool exact)
{
    if (auto* b = backend())
        b->seek(seconds, mode, exact);
}
void DeferredVideoBackend::setVolume(double volume)
{
    if (auto* b = backend())
        b->setVolume(volume);
}
void DeferredVideoBackend::setMuted(bool muted)
{
    if (auto* b = backend())
        b->setMuted(muted);
}
void DeferredVideoBackend::setCaptionsVisible(bool visible)
{
    if (auto* b = backend())
        b->setCaptionsVisible(visible);
}
void DeferredVideoBackend::setCaptionLift(double fraction)
{
    if (auto* b = backend())
        b->setCaptionLift(fraction);
}
void DeferredVideoBackend::update()
{
    if (real_)
        real_->update();
}

// Until a command has collected the backend, this is failed_ with its error still unset, even if
// the background start has finished.
const VideoStatus& DeferredVideoBackend::status() const { return real_ ? real_->status() : failed_; }

VideoFrame DeferredVideoBackend::frame(int w, int h) { return real_ ? real_->frame(w, h) : VideoFrame{}; }
