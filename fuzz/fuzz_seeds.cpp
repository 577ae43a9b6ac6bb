// Writes the reader fuzzers' first inputs into a folder, one subfolder per
// reader: small WAV files with and without tail peaks, the shipped caption
// and chapter files, a few artwork screens, the draw lists of some of the
// app's screens, and the shipped assets' index. The fuzzers start from
// these, so their first mutations already reach deep into each reader.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "assets/wav_file.h"
#include "backends/headless/file_asset_reader.h"
#include "backends/headless/virtual_clock.h"
#include "draw/draw_list_codec.h"
#include "looks/scene_builder.h"

namespace fs = std::filesystem;

namespace {

// Creates the parent folders first, because opening an ofstream doesn't create them. An existing
// file is truncated, and the temporary stream is closed when the statement ends, so the file is
// complete on return.
void put(const fs::path& file, const void* data, std::size_t size)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(static_cast<const char*>(data), std::streamsize(size));
}

void put(const fs::path& file, const std::string& text) { put(file, text.data(), text.size()); }

void put(const fs::path& file, const std::vector<std::uint8_t>& bytes) { put(file, bytes.data(), bytes.size()); }

// Builds a sine that fades linearly towards silence, with samples interleaved by channel. Dividing
// i by channels gives the frame number, so both samples of a stereo frame fade equally. With 600
// mono frames, i = 300 gives a factor of (600 - 300) / 600, a peak of 4000 instead of 8000. The
// product is a double before the division, so the fade isn't cut to whole numbers.
WavData sound(int channels, int frames, bool peaks)
{
    WavData d;
    d.channels = channels;
    for (int i = 0; i < frames * channels; ++i)
        d.samples.push_back(std::int16_t(8000 * std::sin(i * 0.05) * (frames - i / channels) / frames));
    // Must follow the loop, since the peaks are measured from the finished samples.
    if (peaks)
        d.tailPeaks = SoundData::measureTailPeaks(d.samples, channels);
    return d;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tabuh-fuzz-seeds FOLDER\n");
        return 2;
    }
    const fs::path out = argv[1];
    // The mono and stereo sounds with peaks both hold 600 samples: 600 x 1 and 300 x 2.
    put(out / "wav/mono_peaks.wav", WavFile::encode(sound(1, 600, true)));
    put(out / "wav/stereo_peaks.wav", WavFile::encode(sound(2, 300, true)));
    put(out / "wav/mono.wav", WavFile::encode(sound(1, 100, false)));

    // copy_file needs its target folder to exist; put makes its own.
    fs::create_directories(out / "vtt");
    for (const auto& entry : fs::directory_iterator(fs::path(TABUH_ASSET_DIR) / "videos"))
        if (entry.path().extension() == ".vtt")
            fs::copy_file(entry.path(), out / "vtt" / entry.path().filename(), fs::copy_options::overwrite_existing);

    put(out / "artwork/menu.json",
        R"({"screens": {"M": {"section": "shell", "background": "bg_shell", "title": "Menu", "texts": [{"text": "Hi",)"
        R"( "x": 10, "y": 20, "w": 300, "h": 40, "size": 22, "bold": true, "align": "center", "color": "#ffeecc",)"
        R"( "kind": "label"}], "images": [{"name": "logo", "x": 0, "y": 0, "w": 64, "h": 64}], "buttons": {"go":)"
        R"( {"x": 40, "y": 112, "w": 229.33, "h": 183.47, "label": "Go", "icon": "inst_icik", "style": "tile",)"
        R"( "pictures": [{"name": "inst_tam", "x": -4, "y": 2, "w": 80, "h": 80}]}}}}})");
    put(out / "artwork/player.json",
        R"({"screens": {"V": {"section": "videos", "video": {"x": 40, "y": 60, "w": 720, "h": 405}, "buttons":)"
        R"( {"back": {"x": 20, "y": 400, "w": 150, "h": 64, "style": "nav"}}}}})");

    // One app supplies all three draw lists, so the steps below build on each other and their
    // order decides what each file holds.
    VirtualClock clock;
    FileAssetReader reader(TABUH_ASSET_DIR);
    AppCore core(clock, reader);
    App& app = core.app();
    put(out / "index/shipped.txt", core.assets().index().text());
    app.runFrames(40);
    put(out / "codec/intro.tdl", encodeDrawList(SceneBuilder::build(app, nullptr)));
    // These frames come on top of the 40 already run, so 40 + kIntroFrames have passed by the next
    // capture.
    app.runFrames(kIntroFrames);
    put(out / "codec/main_menu.tdl", encodeDrawList(SceneBuilder::build(app, nullptr)));
    // Order matters: each tap acts on the screen the previous one left.
    for (const char* role : {"game", "Hard", "Tam"})
        app.tapRole(role);
    // Notes move once per display frame, so the level is captured after 200 frames, not at its
    // opening.
    app.runFrames(200);
    put(out / "codec/level.tdl", encodeDrawList(SceneBuilder::build(app, nullptr)));
    return 0;
}
