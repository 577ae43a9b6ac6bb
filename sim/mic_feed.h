#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/microphone.h"

// The driver's microphone, on the virtual clock: silence from the moment it
// is opened, and a WAV file heard in it from the moment the `mic` command
// came (the file's frame 0 at the command's time, so the delay is known to
// be none), then silence again. Like a platform's device it can also be
// missing, refuse, or ask the learner and wait for the answer.
class MicFeed : public Microphone {
public:
    // How the device answers the next open.
    enum class Device { Present, Missing, Refuses, Asks };

    explicit MicFeed(const Clock& clock);
    // Reads path (48 kHz, 16-bit, mono or stereo mixed down) to be heard from now on; throws std::runtime_error
    // naming the file, and changes nothing then.
    void feed(const std::string& path);
    // How the next open goes.
    void setDevice(Device device) { device_ = device; }
    // The learner's answer to a waiting open: allowed (it hears from now on) or refused.
    void answer(bool allowed);
    // Frames of the file heard so far, and in all.
    std::size_t fed() const;
    std::size_t frames() const { return samples_.size(); }

    bool open() override;
    bool pending() const override { return pending_; }
    std::size_t read(std::span<float> out) override;
    void close() override;
    const std::string& error() const override { return error_; }
    std::size_t dropped() const override { return 0; }

private:
    // Frames captured since the open by the clock's time now.
    std::int64_t due() const;

    const Clock& clock_;
    Device device_ = Device::Present;
    std::vector<float> samples_;
    double fileStartMs_ = 0;
    bool open_ = false, pending_ = false;
    double openedMs_ = 0;
    std::int64_t delivered_ = 0;  // frames read since the open
    std::size_t fed_ = 0;         // of the file, by all opens
    std::string error_;
};
