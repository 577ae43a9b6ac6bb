/*
 * Simulates a capture device by working out from the clock how many frames have been captured
 * since the open and handing out those not yet read. The fed file and the capture have separate
 * start times, so a file may be fed before or after the open. Reading places the file on the
 * capture's frame count and fills the rest with silence.
 */
#include "sim/mic_feed.h"

#include <algorithm>
#include <cmath>

#include "assets/wav_file.h"

MicFeed::MicFeed(const Clock& clock) : clock_(clock) {}

void MicFeed::feed(const std::string& path)
{
    const WavData wav = WavFile::readFile(path);  // names the file in what it throws
    const auto mixed = WavFile::toFloat(wav.samples);
    std::vector<float> samples(wav.frames());
    for (std::size_t f = 0; f < samples.size(); ++f) {
        float sum = 0;
        for (int c = 0; c < wav.channels; ++c)
            sum += mixed[f * static_cast<std::size_t>(wav.channels) + static_cast<std::size_t>(c)];
        samples[f] = sum / static_cast<float>(wav.channels);
    }
    samples_ = std::move(samples);
    fileStartMs_ = clock_.nowMs();
    fed_ = 0;
}

void MicFeed::answer(bool allowed)
{
    device_ = allowed ? Device::Present : Device::Refuses;
    // With no open waiting, the answer only decides how the next open goes.
    if (!pending_)
        return;
    pending_ = false;
    if (allowed) {
        // Capture begins with the answer.
        openedMs_ = clock_.nowMs();
        delivered_ = 0;
    } else {
        open_ = false;
        error_ = "Microphone not allowed";
    }
}

bool MicFeed::open()
{
    close();
    error_.clear();
    switch (device_) {
    case Device::Missing:
        error_ = "No microphone";
        return false;
    case Device::Refuses:
        error_ = "Microphone not allowed";
        return false;
    // An asking device counts as opened, but read gives no frames until answer settles it.
    case Device::Asks:
        pending_ = true;
        break;
    case Device::Present:
        break;
    }
    open_ = true;
    openedMs_ = clock_.nowMs();
    delivered_ = 0;
    return true;
}

std::int64_t MicFeed::due() const
{
    // The small addend keeps a product that rounding left just under a whole number from losing a
    // frame: 10 ms at 48 kHz is 480 frames, not 479.
    return static_cast<std::int64_t>(std::floor((clock_.nowMs() - openedMs_) / 1000.0 * kRate + 1e-6));
}

std::size_t MicFeed::read(std::span<float> out)
{
    if (!open_ || pending_)
        return 0;
    const auto n = static_cast<std::size_t>(std::clamp<std::int64_t>(due() - delivered_, 0, std::int64_t(out.size())));
    // The file's frame 0 falls on this frame of the capture.
    const auto fileStart = static_cast<std::int64_t>(std::llround((fileStartMs_ - openedMs_) / 1000.0 * kRate));
    // Opened 100 ms after the feed, fileStart is -4800 and reading begins at file frame 4800; fed
    // 100 ms after the open, the first 4800 frames are silence.
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t k = delivered_ + static_cast<std::int64_t>(i) - fileStart;
        const bool inFile = k >= 0 && k < static_cast<std::int64_t>(samples_.size());
        out[i] = inFile ? samples_[static_cast<std::size_t>(k)] : 0.0f;
        if (inFile)
            fed_ = std::max(fed_, static_cast<std::size_t>(k) + 1);
    }
    delivered_ += static_cast<std::int64_t>(n);
    return n;
}

void MicFeed::close()
{
    open_ = false;
    pending_ = false;
}

std::size_t MicFeed::fed() const { return fed_; }
