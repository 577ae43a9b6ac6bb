#pragma once

#include "platform/voice_sink.h"

// The app's plays and stops handed to the page's WebAudio player: each
// play one buffer source of the sound's decoded buffer from its start, any
// number at once, stopped all together or by their owner. The samples live
// in the page's audio buffers, not in the app's memory.
class WebAudioSink : public VoiceSink {
public:
    void startVoice(VoiceId id, std::shared_ptr<const SoundData> sound, std::uint64_t owner) override;
    void stopAllVoices() override;
    void stopOwnerVoices(std::uint64_t owner) override;
};
