/*
 * Puts off loading the video module until it is warmed or first commanded, then forwards calls to
 * the backend the module creates. start() does the loading and returns its outcome as a value, so
 * it touches no member even when it runs on another thread. backend() takes that outcome over on
 * the caller's side, once, and from then on real_ or failed_ answers for it.
 */
#include "backends/sdl/deferred_video_backend.h"

#include <dlfcn.h>

#include "backends/posix/elf_segments.h"

namespace {

using Factory = VideoBackend* (*)(char*, std::size_t);

}  // namespace

DeferredVideoBackend::Started DeferredVideoBackend::start(const std::string& path)
{
    Started s;
    // A truncated module would be mapped all the same and end the process at its first touch.
    if (const std::string damage = ElfSegments::damage(path); !damage.empty()) {
        s.error = "the video player cannot be loaded: " + damage;
        return s;
    }
    // RTLD_NOW makes an unresolved symbol fail here, with a reason to report, rather than at some
    // later call.
    s.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!s.handle) {
        const char* why = dlerror();
        s.error = "the video player cannot be loaded: " + (why ? std::string(why) : path + ": no reason given");
        return s;
    }
    dlerror();  // clears an older error, so that a missing symbol's reason is its own
    auto create = reinterpret_cast<Factory>(dlsym(s.handle, "tabuhCreateMpvBackend"));
    if (!create) {
        const char* why = dlerror();
        s.error = "the video player cannot be loaded: " + path + " has no backend" +
                  (why ? std::string(" (") + why + ")" : "");
        return s;
    }
    // The factory reports failure by returning null and writing its reason here, cut to fit, so no
    // std::exception has to cross the C interface.
    char error[512] = "";
    s.backend.reset(create(error, sizeof error));
    if (!s.backend)
        s.error = std::string("the video player cannot start: ") + error;
    return s;
}

DeferredVideoBackend::~DeferredVideoBackend()
{
    // A start still under way is waited for, and its backend goes first.
    if (started_.valid())
        started_.get();
    // Only the backend is destroyed; the module stays loaded, because handle_ is never passed to
    // dlclose.
    real_.reset();
}

void DeferredVideoBackend::warm()
{
    // get() leaves the future invalid, so tried_ is what stops a second start once backend() has
    // taken the result.
    if (!started_.valid() && !tried_)
        started_ = std::async(std::launch::async, start, path_);
}

VideoBackend* DeferredVideoBackend::backend()
{
    if (real_ || tried_)
        return real_.get();
    // Set before the outcome is known, so a failed start is not repeated: later calls return null
    // at once.
    tried_ = true;
    // get() blocks until a start under way has finished; without one, the module is loaded right
    // here.
    Started s = started_.valid() ? started_.get() : start(path_);
    handle_ = s.handle;
    real_ = std::move(s.backend);
    if (!real_)
        failed_.error = s.error;
    return real_.get();
}

// Every command goes to the real backend, once there is one.
void DeferredVideoBackend::load(const std::string& file)
{
    if (auto* b = backend())
        b->load(file);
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
void DeferredVideoBackend::setSpeed(double speed)
{
    if (auto* b = backend())
        b->setSpeed(speed);
}
void DeferredVideoBackend::update()
{
    // Goes round backend(), so regular updates neither load the module nor wait for it. A warmed
    // backend stays in the future until the first command collects it.
    if (real_)
        real_->update();
}

// Until a backend is taken over, this is failed_, which keeps its defaults unless a start has
// failed.
const VideoStatus& DeferredVideoBackend::status() const { return real_ ? real_->status() : failed_; }

bool DeferredVideoBackend::newPicture() const { return real_ && real_->newPicture(); }

VideoFrame DeferredVideoBackend::frame(int w, int h) { return real_ ? real_->frame(w, h) : VideoFrame{}; }
