// The SDL microphone over SDL's disk capture driver, which reads a raw file
// as the device: what it reads is what the file holds, in order, heard by
// the core's listener where the file has its stroke; a device that cannot
// be opened says so and reads nothing.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "assets/wav_file.h"
#include "audio/listen/listener.h"
#include "backends/sdl/sdl_microphone.h"
#include "temp_dir.h"

namespace {

constexpr double kRate = 48000.0;

TEST(SdlMicrophone, ReadsTheDiskDriversFileAndTheListenerHearsItsStroke)
{
    TempDir dir("sdl-microphone");
    // One second: silence, our tak at 0.3 s, silence (raw 32-bit float mono, the device's own format).
    const auto tak =
        WavFile::toFloat(WavFile::readFile(std::string(TABUH_ASSET_DIR) + "/sounds/Rebana_tak.wav").samples);
    std::vector<float> raw(static_cast<std::size_t>(kRate), 0.0f);
    for (std::size_t i = 0; i < tak.size() && 14400 + i < raw.size(); ++i)
        raw[14400 + i] = tak[i];
    const std::string file = (dir.path / "in.raw").string();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(raw.data()), static_cast<std::streamsize>(raw.size() * sizeof(float)));
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);  // as fast as it can: no real-time pacing to wait for

    SdlMicrophone mic;
    ASSERT_TRUE(mic.open()) << mic.error();
    EXPECT_EQ(mic.error(), "");
    std::vector<float> got;
    std::vector<float> block(4096);
    for (int tries = 0; got.size() < raw.size() && tries < 5000; ++tries) {
        const std::size_t n = mic.read(block);
        got.insert(got.end(), block.begin(), block.begin() + static_cast<long>(n));
        if (n == 0)
            SDL_Delay(1);
    }
    mic.close();
    ASSERT_GE(got.size(), raw.size());
    got.resize(raw.size());
    EXPECT_EQ(got, raw);

    Listener listener(kRate, *StrokeSet::instrument("Rebana"));
    listener.process(got);
    const auto heard = listener.take();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NEAR(heard[0].time, 0.3, 0.003);
    EXPECT_EQ(StrokeSet::name(heard[0].stroke), "Rebana_tak");
}

TEST(SdlMicrophone, ADeviceThatCannotBeOpenedSaysSoAndReadsNothing)
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", "/nonexistent/microphone.raw", 1);
    SdlMicrophone mic;
    EXPECT_FALSE(mic.open());
    EXPECT_NE(mic.error().find("no microphone"), std::string::npos) << mic.error();
    std::vector<float> block(128);
    EXPECT_EQ(mic.read(block), 0u);
    mic.close();
}

}  // namespace
