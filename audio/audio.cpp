/*
 * Keeps a list of voices with computed end times beside the mixer, so what is playing is answered
 * from the clock without asking the sink. Each play or stop updates that list first, then tells
 * the observer, then the sink; either may be absent.
 */
#include "audio/audio.h"

#include <algorithm>

VoiceId Audio::play(const std::shared_ptr<const SoundData>& sound, Owner owner)
{
    const VoiceId id = nextId_++;
    const double now = clock_.nowMs();
    prune();
    voices_.push_back({id, sound->name, owner, now + sound->lengthMs()});
    if (observer_)
        observer_->soundEvent(now, AudioObserver::Op::Play, sound->name, id);
    if (sink_)
        sink_->startVoice(id, sound, owner);
    return id;
}

void Audio::stopAll()
{
    voices_.clear();
    if (observer_)
        observer_->soundEvent(clock_.nowMs(), AudioObserver::Op::StopAll, "", 0);
    if (sink_)
        sink_->stopAllVoices();
}

void Audio::stopOwner(Owner owner)
{
    std::erase_if(voices_, [owner](const Voice& v) { return v.owner == owner; });
    if (observer_)
        observer_->soundEvent(clock_.nowMs(), AudioObserver::Op::StopOwner, "", 0);
    if (sink_)
        sink_->stopOwnerVoices(owner);
}

void Audio::prune() const
{
    const double now = clock_.nowMs();
    // A voice ends exactly at its end time: one of 500 ms started at 1000 is gone at 1500.
    std::erase_if(voices_, [now](const Voice& v) { return v.endMs <= now; });
}

std::vector<Audio::Playing> Audio::playing() const
{
    prune();
    std::vector<Playing> out;
    for (const auto& v : voices_)
        out.push_back({v.name, v.id});
    return out;
}
