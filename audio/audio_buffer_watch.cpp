#include "audio/audio_buffer_watch.h"

#include <algorithm>

AudioBufferWatch::AudioBufferWatch(int frames, int rate) : periodMs_(rate > 0 ? 1000.0 * frames / rate : 0.0) {}

void AudioBufferWatch::callback(double startMs, double tookMs)
{
    if (over())
        return;
    if (firstMs_ < 0)
        firstMs_ = startMs;
    // A device asks for its next buffer one period after the last; two
    // periods and more between them and what it had queued ran out.
    const bool late = lastMs_ >= 0 && startMs - lastMs_ > 2.0 * periodMs_;
    const bool slow = tookMs > periodMs_;
    const bool settling = startMs - firstMs_ < kSettleMs;
    if ((late || slow) && !settling)
        ++overruns_;
    lastMs_ = startMs;
    watched_ = std::max(0.0, startMs - firstMs_ - kSettleMs);
}
