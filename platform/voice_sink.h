#pragma once

#include <cstdint>
#include <memory>

#include "platform/sound_data.h"

using VoiceId = std::uint64_t;

// Where the app's plays and stops go: the mixer that the audio device (or,
// headless, the virtual clock) pulls samples from.
class VoiceSink {
public:
    virtual ~VoiceSink() = default;
    // Starts a new voice of the sound from its first sample.
    virtual void startVoice(VoiceId id, std::shared_ptr<const SoundData> sound, std::uint64_t owner) = 0;
    // Ends every voice.
    virtual void stopAllVoices() = 0;
    // Ends every voice of one owner.
    virtual void stopOwnerVoices(std::uint64_t owner) = 0;
};
