/*
 * Registers itself as the audio service's observer and gathers events until they are taken; the
 * service must outlive it, since the destructor calls it.
 */
#include "sim/sound_log.h"

SoundLog::SoundLog(Audio& audio) : audio_(audio) { audio_.observe(this); }

SoundLog::~SoundLog() { audio_.observe(nullptr); }

void SoundLog::soundEvent(double t, Op op, const std::string& name, VoiceId id)
{
    switch (op) {
    case Op::Play:
        events_.push_back({t, "play", name, id});
        break;
    case Op::StopAll:
        events_.push_back({t, "stopAll", "", 0});
        break;
    case Op::StopOwner:
        events_.push_back({t, "stopOwner", "", 0});
        break;
    }
}

std::vector<SoundLog::Event> SoundLog::take()
{
    std::vector<Event> out;
    // Swapping hands the events over without copying them and leaves the log empty.
    out.swap(events_);
    return out;
}
