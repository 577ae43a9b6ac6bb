#include "backends/sdl/sdl_audio_device.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>

SdlAudioDevice::SdlAudioDevice(Mixer& mixer, int frames, std::chrono::milliseconds longestRest)
    : mixer_(mixer), freq_(SDL_GetPerformanceFrequency()), longestRest_(longestRest)
{
    const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (started && open(frames)) {
        mixer_.setOnQueued([this] { queued(); });
        return;
    }
    const std::string why = SDL_GetError();
    // No sound card (or no sound server): run on with the dummy driver's silence.
    std::fprintf(stderr, "tabuh: no audio device (%s); using the dummy audio driver\n", why.c_str());
    if (started)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || !open(frames))
        throw std::runtime_error(std::string("cannot open even the dummy audio driver: ") + SDL_GetError());
    fallback_ = true;
    mixer_.setOnQueued([this] { queued(); });
}

SdlAudioDevice::~SdlAudioDevice()
{
    close();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    mixer_.setOnQueued({});
}

void SdlAudioDevice::close()
{
    if (!dev_)
        return;
    // A resting callback is woken first: closing waits for the callback under way.
    {
        std::lock_guard lock(restMutex_);
        closing_ = true;
    }
    restWake_.notify_all();
    SDL_CloseAudioDevice(dev_);
    dev_ = 0;
    std::lock_guard lock(restMutex_);
    closing_ = false;
}

void SdlAudioDevice::queued()
{
    {
        std::lock_guard lock(restMutex_);
        ++queued_;
    }
    restWake_.notify_one();
}

void SdlAudioDevice::restWhileSilent(int frames)
{
    if (!rests_)
        return;
    std::unique_lock lock(restMutex_);
    // Counted before the mixer is asked: a command queued after this wakes the wait below.
    const std::uint64_t seen = queued_;
    lock.unlock();
    if (!mixer_.atRest()) {
        silentFrames_ = 0;
        return;
    }
    if (silentFrames_ < kRestAfterFrames) {
        silentFrames_ += frames;
        return;
    }
    restCount_.fetch_add(1, std::memory_order_relaxed);
    lock.lock();
    // Woken for a command, the callbacks run every period again for a while
    // (one waiting for the next callbacks after a command sees them come);
    // after the longest rest with none, the next one rests again at once.
    if (restWake_.wait_for(lock, longestRest_, [&] { return queued_ != seen || closing_; }))
        silentFrames_ = 0;
}

bool SdlAudioDevice::keepUp()
{
    if (!tooSmall_.load(std::memory_order_acquire) || asked_ >= kFallbackFrames || !dev_)
        return false;
    const int overran = watch_.overruns();  // the callback is done with it once it decided
    close();
    if (!open(kFallbackFrames))
        throw std::runtime_error(std::string("cannot open the audio device again: ") + SDL_GetError());
    std::fprintf(stderr, "tabuh: the audio device fell behind %d times at %d frames; now %s\n", overran,
        kRequestedFrames, describe().c_str());
    return true;
}

bool SdlAudioDevice::open(int frames)
{
    asked_ = frames;
    tooSmall_ = false;
    SDL_AudioSpec want{};
    want.freq = Mixer::kRate;
    want.format = AUDIO_F32SYS;
    want.channels = Mixer::kChannels;
    want.samples = Uint16(frames);
    want.callback = &SdlAudioDevice::callback;
    want.userdata = this;
    // Rate, format and channels are the mixer's (SDL converts if the
    // hardware differs); the buffer may be what the device prefers, but a
    // larger one than asked is said out loud: it is latency the learner hears.
    dev_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have_, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (!dev_)
        return false;
    const char* d = SDL_GetCurrentAudioDriver();
    driver_ = d ? d : "";
    watch_ = AudioBufferWatch(have_.samples, have_.freq);  // before the callback first runs
    // The dummy and disk drivers play nowhere and pace their callbacks by
    // sleeping: nothing can run dry there, so they are not watched.
    watched_ = driver_ != "dummy" && driver_ != "disk";
    // The disk driver writes what it is given to a file, silence and all; the dummy one drops it.
    rests_ = driver_ == "dummy";
    silentFrames_ = 0;
    if (have_.samples > frames)
        std::fprintf(stderr, "tabuh: the audio driver %s gave a %d-frame buffer for the %d asked for\n",
            driver_.c_str(), int(have_.samples), frames);
    SDL_PauseAudioDevice(dev_, 0);  // runs from now on, silent until a voice starts
    return true;
}

std::string SdlAudioDevice::describe() const
{
    char line[160];
    std::snprintf(line, sizeof line, "audio: driver %s, %d Hz, %d channels, %d-frame buffer (%.2f ms)%s",
        driver_.c_str(), have_.freq, int(have_.channels), int(have_.samples),
        have_.freq ? 1000.0 * have_.samples / have_.freq : 0.0, fallback_ ? ", dummy fallback" : "");
    return line;
}

void SdlAudioDevice::callback(void* self, Uint8* stream, int len)
{
    auto* d = static_cast<SdlAudioDevice*>(self);
    const int frames = len / int(sizeof(float) * Mixer::kChannels);
    d->restWhileSilent(frames);
    const Uint64 start = SDL_GetPerformanceCounter();
    d->mixer_.render(reinterpret_cast<float*>(stream), frames);
    const std::uint64_t took = SDL_GetPerformanceCounter() - start;
    d->callbacks_.fetch_add(1, std::memory_order_relaxed);
    // The period of these frames, in counter ticks.
    const std::uint64_t period = std::uint64_t(frames) * d->freq_ / std::uint64_t(Mixer::kRate);
    if (took > period)
        d->overruns_.fetch_add(1, std::memory_order_relaxed);
    if (d->watched_ && !d->watch_.over()) {
        const double toMs = 1000.0 / double(d->freq_);
        d->watch_.callback(double(start) * toMs, double(took) * toMs);
        if (d->watch_.tooSmall())
            d->tooSmall_.store(true, std::memory_order_release);
    }
    if (took > d->maxTicks_.load(std::memory_order_relaxed))
        d->maxTicks_.store(took, std::memory_order_relaxed);
}
