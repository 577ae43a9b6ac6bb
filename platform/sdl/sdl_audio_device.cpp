#include "platform/sdl/sdl_audio_device.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

SdlAudioDevice::SdlAudioDevice(Mixer& mixer) : mixer_(mixer), freq_(SDL_GetPerformanceFrequency())
{
    const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (started && open())
        return;
    const std::string why = SDL_GetError();
    // No sound card (or no sound server): run on with the dummy driver's silence.
    std::fprintf(stderr, "tabuh: no audio device (%s); using the dummy audio driver\n", why.c_str());
    if (started)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || !open())
        throw std::runtime_error(std::string("cannot open even the dummy audio driver: ") + SDL_GetError());
    fallback_ = true;
}

SdlAudioDevice::~SdlAudioDevice()
{
    if (dev_)
        SDL_CloseAudioDevice(dev_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioDevice::open()
{
    SDL_AudioSpec want{};
    want.freq = Mixer::kRate;
    want.format = AUDIO_F32SYS;
    want.channels = Mixer::kChannels;
    want.samples = kRequestedFrames;
    want.callback = &SdlAudioDevice::callback;
    want.userdata = this;
    // Rate, format and channels are the mixer's (SDL converts if the
    // hardware differs); the buffer may be what the device prefers.
    dev_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have_, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (!dev_)
        return false;
    const char* d = SDL_GetCurrentAudioDriver();
    driver_ = d ? d : "";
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
    const Uint64 start = SDL_GetPerformanceCounter();
    const int frames = len / int(sizeof(float) * Mixer::kChannels);
    d->mixer_.render(reinterpret_cast<float*>(stream), frames);
    const std::uint64_t took = SDL_GetPerformanceCounter() - start;
    d->callbacks_.fetch_add(1, std::memory_order_relaxed);
    // The period of these frames, in counter ticks.
    const std::uint64_t period = std::uint64_t(frames) * d->freq_ / std::uint64_t(Mixer::kRate);
    if (took > period)
        d->overruns_.fetch_add(1, std::memory_order_relaxed);
    if (took > d->maxTicks_.load(std::memory_order_relaxed))
        d->maxTicks_.store(took, std::memory_order_relaxed);
}
