#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_observer.h"
#include "platform/clock.h"
#include "platform/voice_sink.h"

// The app's sound service: every play starts an independent playback from
// the sound's start, never looped; stop-all ends every playback, and a
// level's playbacks can be stopped by their owner. It forwards plays and
// stops to the mixer and keeps the app-side view of what is playing (on the
// app's clock); an observer, if one is attached, hears of every play and stop.
class Audio {
public:
    struct Playing {
        std::string name;
        VoiceId id;
    };
    using Owner = std::uint64_t;
    static constexpr Owner kNoOwner = 0;

    explicit Audio(const Clock& clock) : clock_(clock) {}
    // Connects the mixer that renders the voices (may be none).
    void attach(VoiceSink* sink) { sink_ = sink; }
    // Connects the one observer of plays and stops (nullptr: none).
    void observe(AudioObserver* observer) { observer_ = observer; }
    // Starts one playback of the sound; returns the new voice's id.
    VoiceId play(const std::shared_ptr<const SoundData>& sound, Owner owner = kNoOwner);
    // Ends every playback under way, whoever started it.
    void stopAll();
    // Ends the playbacks of one owner.
    void stopOwner(Owner owner);
    // The playbacks still sounding on the app's clock, oldest first.
    std::vector<Playing> playing() const;
    // A fresh owner id for a level or another holder of voices.
    Owner newOwner() { return nextOwner_++; }

private:
    struct Voice {
        VoiceId id;
        std::string name;
        Owner owner;
        double endMs;
    };
    void prune() const;

    const Clock& clock_;
    VoiceSink* sink_ = nullptr;
    mutable std::vector<Voice> voices_;
    AudioObserver* observer_ = nullptr;
    VoiceId nextId_ = 1;
    Owner nextOwner_ = 1;
};
