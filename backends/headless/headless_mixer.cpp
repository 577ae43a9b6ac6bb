#include "backends/headless/headless_mixer.h"

#include <algorithm>
#include <cmath>

HeadlessMixer::HeadlessMixer(const Clock& clock) : clock_(clock), scratch_(std::size_t(kChunk) * Mixer::kChannels) {}

std::int64_t HeadlessMixer::frameAt(double t) { return std::llround(t * Mixer::kRate / 1000.0); }

void HeadlessMixer::renderTo(double t)
{
    const std::int64_t target = frameAt(t);
    while (rendered_ < target) {
        if (mixer_.activeVoices() == 0) {
            // Nothing sounds and nothing is queued (every play and stop is
            // taken at once): the rest is silence, and rendering it would
            // leave the mixer as it is, so it is skipped (a long advance on a
            // quiet screen costs nothing).
            if (recording_)
                recorded_.resize(recorded_.size() + std::size_t(target - rendered_) * Mixer::kChannels, 0.0f);
            rendered_ = target;
            break;
        }
        const int n = int(std::min<std::int64_t>(kChunk, target - rendered_));
        float* out = scratch_.data();
        if (recording_) {
            const std::size_t at = recorded_.size();
            recorded_.resize(at + std::size_t(n) * Mixer::kChannels);
            out = recorded_.data() + at;
        }
        mixer_.render(out, n);
        rendered_ += n;
    }
}

void HeadlessMixer::startRecording()
{
    catchUp();
    recorded_.clear();
    recordStart_ = rendered_;
    recording_ = true;
}

void HeadlessMixer::startVoice(VoiceId id, std::shared_ptr<const SoundData> sound, std::uint64_t owner)
{
    catchUp();
    mixer_.startVoice(id, std::move(sound), owner);
    mixer_.render(nullptr, 0);  // take the command now: the queue never fills
}

void HeadlessMixer::stopAllVoices()
{
    catchUp();
    mixer_.stopAllVoices();
    mixer_.render(nullptr, 0);
}

void HeadlessMixer::stopOwnerVoices(std::uint64_t owner)
{
    catchUp();
    mixer_.stopOwnerVoices(owner);
    mixer_.render(nullptr, 0);
}
