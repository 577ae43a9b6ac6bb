#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/voice_sink.h"

// Our own mixer of voices over PCM held in memory: every start is an
// independent voice that plays its sound once from the first sample and then
// ends; any number overlap, up to a preallocated pool. Output is interleaved
// stereo float at 48 kHz; mono sounds go to both channels at unity gain.
//
// Two threads meet here. The app's thread calls startVoice, stopAllVoices
// and stopOwnerVoices; they only push a small command onto a fixed-size,
// lock-free single-producer/single-consumer ring. The audio thread calls
// render, which first takes the queued commands, then mixes. render never
// allocates, never locks and never frees memory.
//
// Lifetime: commands carry raw SoundData pointers. The mixer keeps, on the
// app's side, a shared_ptr to every sound it was ever asked to play until
// it is destroyed (the catalogue holds them for the whole run anyway), so a
// voice can never outlive its samples and the audio thread never drops the
// last reference. Destroy the mixer only after the audio device is closed.
//
// Ends: a voice that is stopped, or that gives way when the pool is full,
// fades out linearly over kFadeFrames (5 ms) instead of ending in one
// sample, so a cut never clicks. When the pool is full, the stroke that has
// decayed the most (the quietest over its next few milliseconds) gives way;
// a song never gives way to a stroke.
//
// Room for a caught stroke: a stroke that starts with an owner (a level's
// catch) lowers that owner's songs to kDuckGain (-20 dB) for kDuckHoldFrames (250 ms)
// from its first frame, in a 2 ms slope down and a 100 ms slope back, so
// the learner hears their own stroke over the backing. A pad's stroke has
// no owner and lowers nothing; a song with no stroke of its owner plays
// bit-exact.
//
// Loudness: up to kThreshold (-1 dBFS, just above the peak the shipped
// sounds are mastered to, so a lone sound plays bit-exact) the output is the
// exact sum of the voices, which is what sample-exact tests compare. Above
// it a look-ahead limiter lowers the gain without bending the waveform. It
// can read ahead because every voice's samples are in memory: each block is
// mixed kLookAhead frames (1 ms) further than it is played, and the gain
// glides down in a straight line before a peak arrives; at a new voice's
// first frame the gain may step straight to what the next kOnsetFrames
// (10 ms) need, or what the starting voices' measured peaks could reach
// together later on (SoundData::tailPeak), hidden by the onset itself, so a
// pile of hits keeps its attack. The gain is held 20 ms after the last frame
// that needed it (so a ringing sum is not bent cycle by cycle), then comes
// back at a steady kReleaseDbPerS, but never above what the sounding voices'
// remaining peaks could still need (so a jingle's later shakes do not pull
// it down again). No output sample exceeds kThreshold by more than
// rounding; a soft knee catches that last bit, so nothing ever clips hard.
class Mixer : public VoiceSink {
public:
    static constexpr int kRate = 48000;
    static constexpr int kChannels = 2;
    // Voices that can sound at once.
    static constexpr std::size_t kMaxVoices = 256;
    // Further voices that may be fading out at once, beyond kMaxVoices.
    static constexpr std::size_t kFadeSlots = kMaxVoices;
    // Length of the fade of a stopped or stolen voice: 5 ms.
    static constexpr int kFadeFrames = 240;
    // How far ahead of the output the limiter reads the voices: 1 ms.
    static constexpr int kLookAhead = 48;
    // How far ahead of a new voice's first frame the limiter reads the sum: 10 ms.
    static constexpr int kOnsetFrames = 480;
    // How fast the limiter's gain comes back once the sum is quieter.
    static constexpr double kReleaseDbPerS = 30.0;
    // Commands that can wait between two renders.
    static constexpr std::size_t kQueueCapacity = 1024;
    // The level (-1 dBFS) above which limiting starts.
    static constexpr float kThreshold = 0.89125094f;
    // How far a level's song goes down under one of its caught strokes, and for how long.
    static constexpr float kDuckGain = 0.1f;         // -20 dB
    static constexpr int kDuckHoldFrames = 12000;    // 250 ms
    static constexpr int kDuckAttackFrames = 96;     // 2 ms
    static constexpr int kDuckReleaseFrames = 4800;  // 100 ms

    Mixer();
    ~Mixer() override;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // ---- app thread ----
    // Queues a new voice of the sound from its first sample.
    void startVoice(VoiceId id, std::shared_ptr<const SoundData> sound, std::uint64_t owner) override;
    // Queues the end of every voice.
    void stopAllVoices() override;
    // Queues the end of every voice of one owner.
    void stopOwnerVoices(std::uint64_t owner) override;
    // Called on the app's thread after each command is queued (empty: no
    // one), so that an audio thread that rests while nothing sounds wakes
    // for it. Set on the app's thread.
    void setOnQueued(std::function<void()> onQueued) { onQueued_ = std::move(onQueued); }

    // ---- audio thread ----
    // Applies the queued commands, then writes frames of interleaved stereo
    // float into out (frames may be 0: then only the commands are applied).
    void render(float* out, int frames);
    // Whether no voice sounds and no command waits: render would write only silence.
    bool atRest() const
    {
        return count_ == 0 && head_.load(std::memory_order_relaxed) == tail_.load(std::memory_order_acquire);
    }

    // ---- statistics (any thread) ----
    // Voices sounding after the last render.
    std::size_t activeVoices() const { return activeCount_.load(std::memory_order_relaxed); }
    // Voices fading out after the last render (counted in activeVoices too).
    std::size_t fadingVoices() const { return fadingCount_.load(std::memory_order_relaxed); }
    // Voices that gave way to a newer one because the pool was full.
    std::uint64_t droppedVoices() const { return droppedVoices_.load(std::memory_order_relaxed); }
    // Commands lost because the queue stayed full (no one was rendering).
    std::uint64_t droppedCommands() const { return droppedCommands_.load(std::memory_order_relaxed); }
    // The limiter's current gain (1 when nothing is limited).
    float limiterGain() const { return gainView_.load(std::memory_order_relaxed); }

    // The soft knee alone: identity up to kThreshold, then a tanh curve that
    // approaches 1 without reaching past it.
    static float softKnee(float x);
    // A ducked song's gain, at a frame that many frames after the duck began, from a gain of startGain.
    static float duckGain(float startGain, std::int64_t sinceDuck);

private:
    enum class Op : std::uint8_t { Start, StopAll, StopOwner };
    struct Command {
        Op op = Op::Start;
        VoiceId id = 0;
        const SoundData* sound = nullptr;
        std::uint64_t owner = 0;
    };
    struct Voice {
        const SoundData* sound;
        std::size_t pos;  // next frame to play
        std::uint64_t owner;
        std::uint64_t serial;  // start order
        VoiceId id;
        int fade;                    // frames left of its fade-out; 0 while it plays on
        std::int64_t duckFrom = -1;  // the frame of the sound where its latest duck began; -1: never ducked
        float duckStart = 1.0f;      // its gain there
    };
    // Frames mixed at once; longer renders are done in blocks of this.
    static constexpr int kBlock = 1024;

    void push(const Command& c);
    bool pop(Command& c);
    void apply(const Command& c);
    void fadeOut(Voice& v);
    std::size_t quietestStroke() const;
    void makeRoom();
    double gainForOnset();
    double releaseCeiling() const;
    void renderBlock(float* out, int frames);
    static void mixVoice(const Voice& v, float* out, int frames);
    // The voice's duck gain at a frame of its sound (1 outside any duck).
    static float duckAt(const Voice& v, std::int64_t frame);
    // Lowers the songs of an owner from their next frame on.
    void duckSongs(std::uint64_t owner);
    static void advance(Voice& v, int frames);
    void limit(float* out, int frames);

    // The command ring: the app's thread writes tail_, the audio thread head_.
    std::array<Command, kQueueCapacity> queue_{};
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};

    // Audio thread only.
    std::array<Voice, kMaxVoices + kFadeSlots> voices_{};
    std::size_t count_ = 0;     // voices in the pool, fading ones included
    std::size_t sounding_ = 0;  // voices not fading
    std::uint64_t serial_ = 0;
    double gain_ = 1.0;
    int hold_ = 0;        // frames the gain stays where it is before it comes back
    bool onset_ = false;  // a voice starts at the next block's first frame
    double onsetGain_ = 1.0;
    double onsetBound_ = 0.0;  // the starting voices' peaks summed; -1: one was never measured
    std::array<float, kOnsetFrames * kChannels> onsetMix_{};
    // The block being mixed plus its look-ahead, and each frame's gain.
    std::array<float, (kBlock + kLookAhead) * kChannels> mix_{};
    std::array<double, kBlock> gains_{};

    // App thread only.
    std::vector<std::shared_ptr<const SoundData>> retained_;
    std::function<void()> onQueued_;

    std::atomic<std::size_t> activeCount_{0};
    std::atomic<std::size_t> fadingCount_{0};
    std::atomic<std::uint64_t> droppedVoices_{0};
    std::atomic<std::uint64_t> droppedCommands_{0};
    std::atomic<float> gainView_{1.0f};
};
