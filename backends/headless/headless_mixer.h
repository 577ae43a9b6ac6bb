#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/mixer.h"
#include "platform/clock.h"
#include "platform/voice_sink.h"

// The audio output of tests and of the test driver: a Mixer rendered on the
// app's (virtual) clock instead of by a device. Before every play or stop it
// renders the mixer up to the clock's current time, so each voice starts at
// the exact sample of its play time (frame = time in ms * 48). While
// recording it keeps every rendered frame, so tests can compare the output
// sample by sample; otherwise the frames are rendered and dropped. Silence
// while no voice sounds is not rendered, only counted (and kept as zeros).
class HeadlessMixer : public VoiceSink {
public:
    explicit HeadlessMixer(const Clock& clock);

    // Renders up to now, then starts the voice.
    void startVoice(VoiceId id, std::shared_ptr<const SoundData> sound, std::uint64_t owner) override;
    // Renders up to now, then ends every voice.
    void stopAllVoices() override;
    // Renders up to now, then ends the voices of one owner.
    void stopOwnerVoices(std::uint64_t owner) override;

    // Renders every frame before the time t (ms on the app's clock); an earlier t does nothing.
    void renderTo(double t);
    // Renders up to the clock's current time.
    void catchUp() { renderTo(clock_.nowMs()); }
    // Keeps the frames rendered from now on (interleaved stereo), dropping any kept before.
    void startRecording();
    // Stops keeping frames.
    void stopRecording() { recording_ = false; }
    // The frames kept since startRecording, interleaved stereo.
    const std::vector<float>& recorded() const { return recorded_; }
    // The frame index (since time 0) of the first recorded frame.
    std::int64_t recordingStartFrame() const { return recordStart_; }
    // Frames rendered since time 0.
    std::int64_t framesRendered() const { return rendered_; }
    // The frame at which a time on the app's clock falls.
    static std::int64_t frameAt(double t);
    // The mixer itself (voices, limiter state).
    const Mixer& mixer() const { return mixer_; }

private:
    static constexpr int kChunk = 1024;

    const Clock& clock_;
    Mixer mixer_;
    std::int64_t rendered_ = 0;
    bool recording_ = false;
    std::int64_t recordStart_ = 0;
    std::vector<float> recorded_;
    std::vector<float> scratch_;
};
