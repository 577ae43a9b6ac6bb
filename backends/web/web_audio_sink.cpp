/*
 * Passes voice starts and stops to the page's JavaScript player through small EM_JS bridges. Only
 * the sound's name and whether it is a song cross over, no samples.
 */
#include "backends/web/web_audio_sink.h"

#include <emscripten.h>

// The page's side (frontends/web/page/web_audio.js): Module.tabuhAudio.
EM_JS(void, tabuh_audio_start, (double id, const char* name, double owner, int song),
    { Module.tabuhAudio.start(id, UTF8ToString(name), owner, song != 0); });
EM_JS(void, tabuh_audio_stop_all, (), { Module.tabuhAudio.stopAll(); });
EM_JS(void, tabuh_audio_stop_owner, (double owner), { Module.tabuhAudio.stopOwner(owner); });

void WebAudioSink::startVoice(VoiceId id, std::shared_ptr<const SoundData> sound, std::uint64_t owner)
{
    // Ids and owners travel as doubles, JavaScript's number type, which hold whole numbers exactly
    // up to 2^53. The sound must not be null.
    tabuh_audio_start(double(id), sound->name.c_str(), double(owner), sound->kind == SoundData::Kind::Song ? 1 : 0);
}

void WebAudioSink::stopAllVoices() { tabuh_audio_stop_all(); }

void WebAudioSink::stopOwnerVoices(std::uint64_t owner) { tabuh_audio_stop_owner(double(owner)); }
