#include "platform/mixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

// Per-frame smoothing of the limiter's gain: 0.2 ms to come down, 150 ms to recover.
// (The gain is kept in double: in float, a slow release stalls short of 1.)
const double kAttack = 1.0 - std::exp(-1.0 / (0.0002 * Mixer::kRate));
const double kRelease = 1.0 - std::exp(-1.0 / (0.150 * Mixer::kRate));
// A gain this close to 1 is 1: the output is the exact sum again.
constexpr double kUnitySnap = 1e-6;
// How long the app's thread waits for room in a full queue before it gives up.
constexpr auto kQueueWait = std::chrono::milliseconds(100);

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
}

// ---- [SECTION] Audio thread ----------------------------------------------

bool Mixer::pop(Command& c)
{
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire))
        return false;
    c = queue_[head];
    head_.store((head + 1) % kQueueCapacity, std::memory_order_release);
    return true;
}

void Mixer::apply(const Command& c)
{
    switch (c.op) {
    case Op::Start: {
        if (c.sound->frames() == 0 || (c.sound->channels != 1 && c.sound->channels != 2))
            return;
        std::size_t slot = count_;
        if (count_ == kMaxVoices) {
            // The pool is full: the oldest voice gives way.
            slot = 0;
            for (std::size_t i = 1; i < count_; ++i)
                if (voices_[i].serial < voices_[slot].serial)
                    slot = i;
            droppedVoices_.fetch_add(1, std::memory_order_relaxed);
        } else {
            ++count_;
        }
        voices_[slot] = {c.sound, 0, c.owner, serial_++, c.id};
        break;
    }
    case Op::StopAll:
        count_ = 0;
        gain_ = 1.0;  // nothing sounds, so the limiter starts afresh
        break;
    case Op::StopOwner:
        for (std::size_t i = 0; i < count_;) {
            if (voices_[i].owner == c.owner)
                voices_[i] = voices_[--count_];
            else
                ++i;
        }
        break;
    }
}

void Mixer::mixVoice(Voice& v, float* out, int frames)
{
    const SoundData& s = *v.sound;
    const std::size_t n = std::min<std::size_t>(std::size_t(frames), s.frames() - v.pos);
    if (s.channels == 1) {
        const float* in = s.samples.data() + v.pos;
        for (std::size_t i = 0; i < n; ++i) {
            out[2 * i] += in[i];
            out[2 * i + 1] += in[i];
        }
    } else {
        const float* in = s.samples.data() + 2 * v.pos;
        for (std::size_t i = 0; i < 2 * n; ++i)
            out[i] += in[i];
    }
    v.pos += n;
}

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
    if (gain_ == 1.0) {
        // The common case: nothing is being limited and nothing needs to be.
        float peak = 0.0f;
        for (int i = 0; i < 2 * frames; ++i)
            peak = std::max(peak, std::fabs(out[i]));
        if (peak <= kThreshold)
            return;
    }
    double g = gain_;
    for (int i = 0; i < frames; ++i) {
        float& l = out[2 * i];
        float& r = out[2 * i + 1];
        const float peak = std::max(std::fabs(l), std::fabs(r));
        const double target = peak > kThreshold ? double(kThreshold) / peak : 1.0;
        g += (target - g) * (target < g ? kAttack : kRelease);
        if (g > 1.0 - kUnitySnap)
            g = 1.0;
        if (g != 1.0) {
            l = float(l * g);
            r = float(r * g);
        }
        l = softKnee(l);
        r = softKnee(r);
    }
    gain_ = g;
}

void Mixer::render(float* out, int frames)
{
    Command c;
    while (pop(c))
        apply(c);
    if (frames > 0) {
        std::memset(out, 0, sizeof(float) * std::size_t(frames) * kChannels);
        for (std::size_t i = 0; i < count_;) {
            mixVoice(voices_[i], out, frames);
            if (voices_[i].pos >= voices_[i].sound->frames())
                voices_[i] = voices_[--count_];  // played to its end: never looped
            else
                ++i;
        }
        limit(out, frames);
    }
    activeCount_.store(count_, std::memory_order_relaxed);
    gainView_.store(float(gain_), std::memory_order_relaxed);
}
