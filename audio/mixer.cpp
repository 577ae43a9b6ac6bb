#include "audio/mixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace {

// The limiter's gain may rise by this factor per frame (kReleaseDbPerS).
const double kReleaseStep = std::pow(10.0, Mixer::kReleaseDbPerS / 20.0 / Mixer::kRate);
// How long the gain is held after the last frame that needed it, before it comes back: 20 ms.
constexpr int kHoldFrames = 960;
// A gain this close to 1 is 1: the output is the exact sum again.
constexpr double kUnitySnap = 1e-6;
// How far ahead a voice's level is read when the quietest has to give way: 5 ms.
constexpr std::size_t kLevelProbe = 240;
// How long the app's thread waits for room in a full queue before it gives up.
constexpr auto kQueueWait = std::chrono::milliseconds(100);
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

}  // namespace

Mixer::Mixer() { retained_.reserve(64); }

Mixer::~Mixer() = default;

// ---- [SECTION] App thread ------------------------------------------------

void Mixer::startVoice(VoiceId id, std::shared_ptr<const SoundData> sound, std::uint64_t owner)
{
    if (!sound)
        return;
    // Keep the samples alive for as long as a voice could read them.
    const SoundData* raw = sound.get();
    if (std::none_of(retained_.begin(), retained_.end(), [raw](const auto& s) { return s.get() == raw; }))
        retained_.push_back(std::move(sound));
    push({Op::Start, id, raw, owner});
}

void Mixer::stopAllVoices() { push({Op::StopAll, 0, nullptr, 0}); }

void Mixer::stopOwnerVoices(std::uint64_t owner) { push({Op::StopOwner, 0, nullptr, owner}); }

void Mixer::push(const Command& c)
{
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    const std::size_t next = (tail + 1) % kQueueCapacity;
    if (next == head_.load(std::memory_order_acquire)) {
        // Full: the audio thread empties the ring every period, so room comes soon.
        const auto until = std::chrono::steady_clock::now() + kQueueWait;
        while (next == head_.load(std::memory_order_acquire)) {
            if (std::chrono::steady_clock::now() > until) {
                droppedCommands_.fetch_add(1, std::memory_order_relaxed);
                return;
            }
            std::this_thread::yield();
        }
    }
    queue_[tail] = c;
    tail_.store(next, std::memory_order_release);
    if (onQueued_)
        onQueued_();
}

// ---- [SECTION] Audio thread: voices ----------------------------------------

bool Mixer::pop(Command& c)
{
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire))
        return false;
    c = queue_[head];
    head_.store((head + 1) % kQueueCapacity, std::memory_order_release);
    return true;
}

void Mixer::fadeOut(Voice& v)
{
    if (v.fade != 0)
        return;
    v.fade = kFadeFrames;
    --sounding_;
}

std::size_t Mixer::quietestStroke() const
{
    std::size_t best = kNone;
    int bestLevel = 0;
    for (std::size_t i = 0; i < count_; ++i) {
        const Voice& v = voices_[i];
        if (v.fade != 0 || v.sound->kind == SoundData::Kind::Song)
            continue;
        const std::size_t ch = std::size_t(v.sound->channels);
        const std::size_t from = v.pos * ch, to = std::min(v.sound->frames(), v.pos + kLevelProbe) * ch;
        const std::int16_t* pcm = v.sound->samples().data();
        int level = 0;
        for (std::size_t k = from; k < to; ++k)
            level = std::max(level, std::abs(int(pcm[k])));
        // The quietest gives way; between equals, the oldest.
        if (best == kNone || level < bestLevel || (level == bestLevel && v.serial < voices_[best].serial)) {
            best = i;
            bestLevel = level;
        }
    }
    return best;
}

void Mixer::makeRoom()
{
    if (count_ < voices_.size())
        return;
    // Every slot holds a voice, so some are fading: the one nearest its end ends now.
    std::size_t last = 0;
    for (std::size_t i = 1; i < count_; ++i)
        if (voices_[i].fade != 0 && (voices_[last].fade == 0 || voices_[i].fade < voices_[last].fade))
            last = i;
    voices_[last] = voices_[--count_];
}

void Mixer::apply(const Command& c)
{
    switch (c.op) {
    case Op::Start: {
        if (c.sound->samples().empty() || (c.sound->channels != 1 && c.sound->channels != 2))
            return;
        if (sounding_ == kMaxVoices) {
            // The pool is full: the most decayed stroke fades out to make room.
            const std::size_t victim = quietestStroke();
            droppedVoices_.fetch_add(1, std::memory_order_relaxed);
            if (victim == kNone)
                return;  // every voice is a song: none gives way to a newcomer
            fadeOut(voices_[victim]);
        }
        makeRoom();
        if (!onset_)
            onsetBound_ = 0.0;
        onset_ = true;
        // What the voices starting together can reach at most (they may all peak at once).
        onsetBound_ = c.sound->peakFrom(0) < 0 || onsetBound_ < 0 ? -1.0 : onsetBound_ + c.sound->peakFrom(0);
        voices_[count_++] = {c.sound, 0, c.owner, serial_++, c.id, 0};
        ++sounding_;
        if (c.owner != 0 && c.sound->kind == SoundData::Kind::Stroke)
            duckSongs(c.owner);
        break;
    }
    case Op::StopAll:
        for (std::size_t i = 0; i < count_; ++i)
            fadeOut(voices_[i]);
        break;
    case Op::StopOwner:
        for (std::size_t i = 0; i < count_; ++i)
            if (voices_[i].owner == c.owner)
                fadeOut(voices_[i]);
        break;
    }
}

float Mixer::duckGain(float startGain, std::int64_t since)
{
    constexpr float low = kDuckGain;
    if (since < 0)
        return 1.0f;
    if (since < kDuckAttackFrames)
        return startGain + (low - startGain) * float(since) / float(kDuckAttackFrames);
    if (since < kDuckHoldFrames)
        return low;
    if (since < kDuckHoldFrames + kDuckReleaseFrames)
        return low + (1.0f - low) * float(since - kDuckHoldFrames) / float(kDuckReleaseFrames);
    return 1.0f;
}

float Mixer::duckAt(const Voice& v, std::int64_t frame)
{
    return v.duckFrom < 0 || frame < v.duckFrom ? 1.0f : duckGain(v.duckStart, frame - v.duckFrom);
}

void Mixer::duckSongs(std::uint64_t owner)
{
    for (std::size_t i = 0; i < count_; ++i) {
        Voice& v = voices_[i];
        if (v.owner != owner || v.fade != 0 || v.sound->kind != SoundData::Kind::Song)
            continue;
        const std::int64_t at = std::int64_t(v.pos);
        v.duckStart = duckAt(v, at);
        v.duckFrom = at;
    }
}

void Mixer::mixVoice(const Voice& v, float* out, int frames)
{
    const SoundData& s = *v.sound;
    std::size_t n = std::min<std::size_t>(std::size_t(frames), s.frames() - v.pos);
    if (v.fade != 0)
        n = std::min<std::size_t>(n, std::size_t(v.fade));
    const std::int16_t* in = s.samples().data() + v.pos * std::size_t(s.channels);
    constexpr float k = SoundData::kScale;
    const bool ducked = v.duckFrom >= 0 && std::int64_t(v.pos) < v.duckFrom + kDuckHoldFrames + kDuckReleaseFrames;
    if (ducked) {
        // Under a duck (fading or not): each frame at its own gain.
        for (std::size_t i = 0; i < n; ++i) {
            const float fade = v.fade == 0 ? 1.0f : float(v.fade - int(i)) / float(kFadeFrames);
            const float g = k * fade * duckAt(v, std::int64_t(v.pos + i));
            if (s.channels == 1) {
                const float x = float(in[i]) * g;
                out[2 * i] += x;
                out[2 * i + 1] += x;
            } else {
                out[2 * i] += float(in[2 * i]) * g;
                out[2 * i + 1] += float(in[2 * i + 1]) * g;
            }
        }
        return;
    }
    if (v.fade == 0) {
        if (s.channels == 1) {
            for (std::size_t i = 0; i < n; ++i) {
                const float x = float(in[i]) * k;
                out[2 * i] += x;
                out[2 * i + 1] += x;
            }
        } else {
            for (std::size_t i = 0; i < 2 * n; ++i)
                out[i] += float(in[i]) * k;
        }
        return;
    }
    // Fading: the gain falls in a straight line, (fade - i) / kFadeFrames, to 0.
    constexpr float step = k / float(kFadeFrames);
    for (std::size_t i = 0; i < n; ++i) {
        const float g = float(v.fade - int(i)) * step;
        if (s.channels == 1) {
            const float x = float(in[i]) * g;
            out[2 * i] += x;
            out[2 * i + 1] += x;
        } else {
            out[2 * i] += float(in[2 * i]) * g;
            out[2 * i + 1] += float(in[2 * i + 1]) * g;
        }
    }
}

void Mixer::advance(Voice& v, int frames)
{
    v.pos = std::min(v.sound->frames(), v.pos + std::size_t(frames));
    if (v.fade > 0) {
        v.fade -= frames;
        if (v.fade <= 0)
            v.fade = -1;  // the fade is over
    }
}

// ---- [SECTION] Audio thread: loudness ----------------------------------------

float Mixer::softKnee(float x)
{
    const float a = std::fabs(x);
    if (a <= kThreshold)
        return x;
    constexpr float room = 1.0f - kThreshold;
    const float y = std::min(1.0f, kThreshold + room * std::tanh((a - kThreshold) / room));
    return x < 0 ? -y : y;
}

void Mixer::limit(float* out, int frames)
{
    // mix_ holds frames + kLookAhead frames: the block and what follows it.
    const int ahead = frames + kLookAhead;
    if (gain_ == 1.0) {
        // The common case: nothing is being limited and nothing needs to be.
        float peak = 0.0f;
        for (int i = 0; i < 2 * ahead; ++i)
            peak = std::max(peak, std::fabs(mix_[std::size_t(i)]));
        if (peak <= kThreshold) {
            std::memcpy(out, mix_.data(), sizeof(float) * std::size_t(frames) * kChannels);
            return;
        }
    }
    // The highest gain each frame may have: below what every peak within the
    // look-ahead needs, on a straight line down to it. Walking back from the
    // end, the lowest of those lines is followed: a deeper peak's line is the
    // steeper one, so once another line is lower it stays lower.
    double line = 1.0, slope = 0.0;
    for (int j = ahead - 1; j >= 0; --j) {
        line = std::min(1.0, line + slope);
        if (line == 1.0)
            slope = 0.0;
        const float peak = std::max(std::fabs(mix_[std::size_t(2 * j)]), std::fabs(mix_[std::size_t(2 * j + 1)]));
        if (peak > kThreshold) {
            const double need = double(kThreshold) / peak;
            if (need < line) {
                line = need;
                slope = (1.0 - need) / kLookAhead;
            }
        }
        if (j < frames)
            gains_[std::size_t(j)] = line;
    }
    double g = gain_;
    const double ceiling = releaseCeiling();
    if (onset_) {
        // A voice starts at this block's first frame: the gain may step at
        // once to what the sum's first kOnsetFrames need, hidden by the onset
        // that needs it, so the new sound's attack keeps its shape.
        g = std::min(g, onsetGain_);
        hold_ = kHoldFrames;
    }
    for (int i = 0; i < frames; ++i) {
        const double highest = gains_[std::size_t(i)];
        if (highest <= g) {
            // Down (or held) to what a peak needs; the hold starts again.
            g = highest;
            hold_ = kHoldFrames;
        } else if (hold_ > 0) {
            --hold_;  // held through the cycles of a ringing sum, so they are not bent one by one
        } else {
            // Up, but not above what the voices can still reach at their loudest.
            g = std::min(highest, std::max(g, std::min(g * kReleaseStep, ceiling)));
            if (g > 1.0 - kUnitySnap)
                g = 1.0;
        }
        const float l = mix_[std::size_t(2 * i)], r = mix_[std::size_t(2 * i + 1)];
        out[2 * i] = softKnee(g == 1.0 ? l : float(l * g));
        out[2 * i + 1] = softKnee(g == 1.0 ? r : float(r * g));
    }
    gain_ = g;
}

double Mixer::gainForOnset()
{
    std::fill(onsetMix_.begin(), onsetMix_.end(), 0.0f);
    for (std::size_t i = 0; i < count_; ++i)
        mixVoice(voices_[i], onsetMix_.data(), kOnsetFrames);
    float peak = 0.0f;
    for (float v : onsetMix_)
        peak = std::max(peak, std::fabs(v));
    double g = peak > kThreshold ? double(kThreshold) / peak : 1.0;
    // Hits struck together may peak together later on (a jingle's later
    // shakes): their own bound lets the gain step there at once, so it
    // need not fall again while they ring.
    if (onsetBound_ > kThreshold)
        g = std::min(g, double(kThreshold) / onsetBound_);
    return g;
}

double Mixer::releaseCeiling() const
{
    double bound = 0.0;
    for (std::size_t i = 0; i < count_; ++i) {
        const Voice& v = voices_[i];
        const float p = v.sound->peakFrom(v.pos);
        if (p < 0)
            return 1.0;  // a sound never measured: no bound
        bound += v.fade != 0 ? p * double(v.fade) / kFadeFrames : p;
    }
    return bound > kThreshold ? double(kThreshold) / bound : 1.0;
}

void Mixer::renderBlock(float* out, int frames)
{
    if (onset_)
        onsetGain_ = gainForOnset();
    std::fill(mix_.begin(), mix_.begin() + std::ptrdiff_t(frames + kLookAhead) * kChannels, 0.0f);
    for (std::size_t i = 0; i < count_; ++i)
        mixVoice(voices_[i], mix_.data(), frames + kLookAhead);
    for (std::size_t i = 0; i < count_;) {
        Voice& v = voices_[i];
        advance(v, frames);
        if (v.pos >= v.sound->frames() || v.fade < 0) {
            if (v.fade == 0)
                --sounding_;
            v = voices_[--count_];  // played to its end or faded out: never looped
        } else {
            ++i;
        }
    }
    limit(out, frames);
    onset_ = false;
    if (count_ == 0) {
        gain_ = 1.0;  // nothing sounds, so the limiter starts afresh
        hold_ = 0;
    }
}

void Mixer::render(float* out, int frames)
{
    Command c;
    while (pop(c))
        apply(c);
    for (int at = 0; at < frames; at += kBlock)
        renderBlock(out + std::ptrdiff_t(at) * kChannels, std::min(kBlock, frames - at));
    activeCount_.store(count_, std::memory_order_relaxed);
    fadingCount_.store(count_ - sounding_, std::memory_order_relaxed);
    gainView_.store(float(gain_), std::memory_order_relaxed);
}
