#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "audio/mixer.h"
#include "backends/sdl/sdl_audio_device.h"

namespace {

// Yields until the condition holds; false if it still does not after a
// deadline far beyond anything the device takes (a safety net, not a measure).
bool eventually(const std::function<bool()>& holds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!holds()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::yield();
    }
    return true;
}

std::shared_ptr<const SoundData> tone()
{
    auto d = std::make_shared<SoundData>();
    d->name = "tone";
    d->channels = 1;
    d->pcm.assign(2400, 8000);  // 50 ms
    return d;
}

struct WakeCase {
    const char* what;
    std::function<void(Mixer&)> command;
    bool sounds;  // whether a voice plays after it
};

// On the dummy driver, which plays nowhere, a callback rests once the
// mixer has been silent for a while. Every kind of command wakes it (the
// rest here would last an hour otherwise), a voice started then is
// played, the callbacks rest again once it ended, and closing the device
// wakes a resting callback instead of waiting for it.
TEST(SdlAudioDevice, ACallbackRestingInSilenceWakesForEveryCommandAndForClosing)
{
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    const auto sound = tone();
    const WakeCase cases[] = {
        {"a voice", [&](Mixer& m) { m.startVoice(1, sound, 0); }, true},
        {"every voice stopped", [](Mixer& m) { m.stopAllVoices(); }, false},
        {"an owner's voices stopped", [](Mixer& m) { m.stopOwnerVoices(7); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Mixer mixer;
        {
            SdlAudioDevice device(mixer, SdlAudioDevice::kRequestedFrames, std::chrono::hours(1));
            ASSERT_EQ(device.driver(), "dummy");
            ASSERT_TRUE(eventually([&] { return device.rests() >= 1; })) << "never rested";
            const auto before = device.callbacks();
            c.command(mixer);
            ASSERT_TRUE(eventually([&] { return device.callbacks() > before; })) << "not woken";
            if (c.sounds) {
                ASSERT_TRUE(eventually([&] { return mixer.activeVoices() > 0; })) << "the voice never started";
                ASSERT_TRUE(eventually([&] { return mixer.activeVoices() == 0; })) << "the voice never ended";
            }
            ASSERT_TRUE(eventually([&] { return device.rests() >= 2; })) << "never rested again";
        }  // closed while a callback rests: must not hang
    }
}

}  // namespace
