#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "audio/audio_buffer_watch.h"
#include "audio/mixer.h"

// The app's audio output: one SDL audio device, opened once at start-up
// (48 kHz, float32 stereo, a 128-frame buffer asked for) and kept running
// for the whole run, playing silence between sounds, so that no play waits
// for a device to start. Its callback pulls the Mixer. A device that
// cannot keep up with 128 frames in its first seconds (callbacks late or
// slow, see AudioBufferWatch) is opened again with 256, once, with one line
// on stderr; a driver that gives a larger buffer than asked is named on
// stderr too, never taken silently. Where no device can be opened with the
// default driver, it falls back to SDL's "dummy" driver with one line on
// stderr and the app runs on. It counts callbacks that took longer than
// their own period (overruns), for soak tests. On the dummy driver, which
// plays nowhere and only paces its callbacks by sleeping, a callback
// after a quarter of a second of silence rests until the mixer is given a
// command (or a second passed) instead of waking every period for nothing;
// a real device is fed every period.
class SdlAudioDevice {
public:
    // Frames per callback asked for first.
    static constexpr int kRequestedFrames = 128;
    // Frames per callback where the first size cannot keep up.
    static constexpr int kFallbackFrames = 256;
    // Silence after which a callback on a driver that plays nowhere rests, in frames (250 ms).
    static constexpr int kRestAfterFrames = Mixer::kRate / 4;
    // The longest a resting callback waits for a command before it renders silence again.
    static constexpr std::chrono::milliseconds kLongestRest{1000};

    // Opens and starts the device (initialising SDL's audio subsystem);
    // throws std::runtime_error only if even the dummy driver fails.
    // longestRest: how long a resting callback waits at most for a command.
    explicit SdlAudioDevice(Mixer& mixer, int frames = kRequestedFrames,
        std::chrono::milliseconds longestRest = kLongestRest);
    // Closes the device (waits for a callback under way to end).
    ~SdlAudioDevice();
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    // The driver in use ("pulseaudio", "alsa", "dummy", ...).
    const std::string& driver() const { return driver_; }
    // Sample rate SDL gave.
    int rate() const { return have_.freq; }
    // Frames per callback SDL gave.
    int bufferFrames() const { return have_.samples; }
    // Channels SDL gave.
    int channels() const { return have_.channels; }
    // Whether the dummy driver stands in for a missing device.
    bool isFallback() const { return fallback_; }
    // One line describing what SDL gave, for logs and reports.
    std::string describe() const;
    // Called from the app's thread now and then: opens the device again with
    // the larger buffer if the first seconds showed the small one cannot keep
    // up; true if it did.
    bool keepUp();

    // Callbacks run so far.
    std::uint64_t callbacks() const { return callbacks_.load(std::memory_order_relaxed); }
    // Callbacks that took longer than the period of the frames they rendered.
    std::uint64_t overruns() const { return overruns_.load(std::memory_order_relaxed); }
    // Callbacks that rested in silence so far (only on a driver that plays nowhere).
    std::uint64_t rests() const { return restCount_.load(std::memory_order_relaxed); }
    // The longest callback so far, in microseconds.
    double maxCallbackUs() const { return double(maxTicks_.load(std::memory_order_relaxed)) * 1e6 / double(freq_); }

private:
    static void callback(void* self, Uint8* stream, int len);
    // In a callback: waits while the mixer stays at rest, if the driver
    // allows it and the silence lasted long enough.
    void restWhileSilent(int frames);
    // On the app's thread: a command was queued for the mixer.
    void queued();
    bool open(int frames);
    void close();

    Mixer& mixer_;
    int asked_ = kRequestedFrames;
    AudioBufferWatch watch_{kRequestedFrames, Mixer::kRate};  // the callback's own
    bool watched_ = false;                                    // whether the driver's callbacks are watched
    std::atomic<bool> tooSmall_{false};                       // what the watch decided
    SDL_AudioDeviceID dev_ = 0;
    SDL_AudioSpec have_{};
    std::string driver_;
    bool fallback_ = false;
    std::uint64_t freq_ = 1;  // performance counter ticks per second
    std::atomic<std::uint64_t> callbacks_{0};
    std::atomic<std::uint64_t> overruns_{0};
    std::atomic<std::uint64_t> maxTicks_{0};
    std::atomic<std::uint64_t> restCount_{0};
    std::chrono::milliseconds longestRest_;
    bool rests_ = false;    // whether callbacks may rest (the driver plays nowhere)
    int silentFrames_ = 0;  // the callback's own: frames of silence in a row
    std::mutex restMutex_;
    std::condition_variable restWake_;
    std::uint64_t queued_ = 0;  // commands queued so far (under restMutex_)
    bool closing_ = false;      // the device is being closed: no callback rests (under restMutex_)
};
