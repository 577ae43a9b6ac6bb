#pragma once

#include <string>

#include "platform/voice_sink.h"

// Hears of every play and stop the app's sound service carries out, on the
// app's clock. The app itself keeps no record of them; whoever wants one
// (the test driver's sound log) attaches an observer.
class AudioObserver {
public:
    enum class Op { Play, StopAll, StopOwner };
    virtual ~AudioObserver() = default;
    // A play (with the sound's name and the new voice's id) or a stop happened at app time t.
    virtual void soundEvent(double t, Op op, const std::string& name, VoiceId id) = 0;
};
