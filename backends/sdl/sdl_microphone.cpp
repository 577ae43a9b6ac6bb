/*
 * Takes sound in on SDL's audio thread and hands it to the app's thread through a ring without
 * locks. Two counters that only grow while the device is open tie the sides together: capture()
 * alone advances written_, read() alone advances read_, and their difference is the number of
 * frames waiting. open() starts from a closed state, and close() stops the callbacks before it
 * releases SDL's audio subsystem.
 */
#include "backends/sdl/sdl_microphone.h"

#include <algorithm>
#include <chrono>

namespace {

std::int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Positions are masked with the size minus one, so the length must stay a power of two: position
// 65537 lands in slot 1.
SdlMicrophone::SdlMicrophone() : ring_(65536, 0.0f) {}

SdlMicrophone::~SdlMicrophone() { close(); }

bool SdlMicrophone::open()
{
    close();
    error_.clear();
    capturedNs_.store(0, std::memory_order_relaxed);
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error_ = std::string("no sound system: ") + SDL_GetError();
            return false;
        }
        // Noted only when started here, so that close() leaves alone a subsystem that others had
        // running.
        subsystem_ = true;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = kBlockFrames;
    want.callback = &SdlMicrophone::callback;
    want.userdata = this;
    dev_ = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
    if (!dev_) {
        error_ = std::string("no microphone: ") + SDL_GetError();
        if (subsystem_) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            subsystem_ = false;
        }
        return false;
    }
    // SDL opens a device paused, so no callback can touch the counters until the unpause below.
    written_ = 0;
    read_ = 0;
    dropped_ = 0;
    SDL_PauseAudioDevice(dev_, 0);
    return true;
}

void SdlMicrophone::close()
{
    if (dev_) {
        SDL_CloseAudioDevice(dev_);  // waits for a callback under way
        dev_ = 0;
    }
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
}

std::size_t SdlMicrophone::read(std::span<float> out)
{
    const std::size_t w = written_.load(std::memory_order_acquire), r = read_.load(std::memory_order_relaxed);
    const std::size_t n = std::min(out.size(), w - r);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = ring_[(r + i) & (ring_.size() - 1)];
    // Released only after the copy, since capture() may overwrite these slots once it sees the new
    // count.
    read_.store(r + n, std::memory_order_release);
    return n;
}

double SdlMicrophone::delayS() const
{
    const std::int64_t at = capturedNs_.load(std::memory_order_relaxed);
    return at == 0 ? 0.0 : static_cast<double>(steadyNs() - at) * 1e-9;
}

void SdlMicrophone::callback(void* self, Uint8* stream, int bytes)
{
    static_cast<SdlMicrophone*>(self)->capture(reinterpret_cast<const float*>(stream),
        static_cast<std::size_t>(bytes) / sizeof(float));
}

void SdlMicrophone::capture(const float* frames, std::size_t count)
{
    const std::size_t w = written_.load(std::memory_order_relaxed), r = read_.load(std::memory_order_acquire);
    // With 65400 frames waiting, 136 fit: a block of 480 loses its last 344.
    const std::size_t room = ring_.size() - (w - r);
    const std::size_t n = std::min(count, room);
    for (std::size_t i = 0; i < n; ++i)
        ring_[(w + i) & (ring_.size() - 1)] = frames[i];
    capturedNs_.store(steadyNs(), std::memory_order_relaxed);
    written_.store(w + n, std::memory_order_release);
    if (n < count)
        dropped_.fetch_add(count - n, std::memory_order_relaxed);
}
