#pragma once

#include <SDL.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/microphone.h"

// The microphone through SDL's capture device: 48 kHz, mono, float, blocks
// of 480 frames (10 ms, a usual capture period) asked for (SDL converts
// from whatever the device has). The
// capture callback writes into a lock-free ring of one second that the
// app's thread reads; frames that find the ring full are dropped and
// counted, never waited for; the newest block's arrival is noted, so that
// a read can say how long ago its newest frame was heard. The desktop has no permission prompt: a
// device that cannot be opened is reported as unavailable.
class SdlMicrophone : public Microphone {
public:
    static constexpr int kBlockFrames = 480;

    SdlMicrophone();
    ~SdlMicrophone() override;
    SdlMicrophone(const SdlMicrophone&) = delete;
    SdlMicrophone& operator=(const SdlMicrophone&) = delete;

    bool open() override;
    std::size_t read(std::span<float> out) override;
    void close() override;
    const std::string& error() const override { return error_; }
    std::size_t dropped() const override { return dropped_.load(std::memory_order_relaxed); }
    double delayS() const override;

private:
    static void callback(void* self, Uint8* stream, int bytes);
    void capture(const float* frames, std::size_t count);

    SDL_AudioDeviceID dev_ = 0;
    bool subsystem_ = false;
    std::string error_;
    std::vector<float> ring_;  // a power of two long
    std::atomic<std::size_t> written_{0}, read_{0}, dropped_{0};
    std::atomic<std::int64_t> capturedNs_{0};  // when the newest block came, on the steady clock
};
