#pragma once

#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/audio_observer.h"

// The test driver's record of sound events: attached to the app's sound
// service for as long as it lives, it keeps every play and stop until the
// driver takes them. The shipped app attaches none and keeps no record.
class SoundLog : public AudioObserver {
public:
    struct Event {
        double t;
        std::string op;    // "play", "stopAll" or "stopOwner"
        std::string name;  // the sound's name for "play"
        VoiceId id = 0;
    };

    // Starts listening to the sound service.
    explicit SoundLog(Audio& audio);
    // Stops listening.
    ~SoundLog() override;
    SoundLog(const SoundLog&) = delete;
    SoundLog& operator=(const SoundLog&) = delete;

    void soundEvent(double t, Op op, const std::string& name, VoiceId id) override;
    // The events since the last call, oldest first.
    std::vector<Event> take();

private:
    Audio& audio_;
    std::vector<Event> events_;
};
