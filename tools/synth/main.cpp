// tabuh-synth: writes the app's stroke sounds and songs into a directory.
//
// Usage: tabuh-synth OUTPUT_DIR
//        tabuh-synth --onsets   (prints every song's onset times, one "NAME MS" a line; writes nothing)
// Every file is synthesised from fixed seeds, so two runs write identical bytes.
// Each carries its tail peaks, so the app need not measure them at start.

#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "assets/wav_file.h"
#include "platform/sound_data.h"
#include "song_sequencer.h"
#include "song_table.h"
#include "stroke_table.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: tabuh-synth OUTPUT_DIR\n";
        return 2;
    }
    try {
        if (std::string(argv[1]) == "--onsets") {
            SongSequencer sequencer;
            for (const auto& song : SongTable::all()) {
                sequencer.render(song);
                for (double t : sequencer.onsets())
                    std::cout << song.name << ' ' << t << '\n';
            }
            return 0;
        }
        const std::filesystem::path dir(argv[1]);
        std::filesystem::create_directories(dir);
        for (const auto& stroke : StrokeTable::all()) {
            WavData wav;
            wav.channels = 1;
            wav.samples = WavFile::toInt16(StrokeTable::render(stroke));
            wav.tailPeaks = SoundData::measureTailPeaks(wav.samples, wav.channels);
            WavFile::writeFile((dir / (std::string(stroke.name) + ".wav")).string(), wav);
        }
        SongSequencer sequencer;
        for (const auto& song : SongTable::all()) {
            WavData wav;
            wav.channels = 2;
            wav.samples = WavFile::toInt16(sequencer.render(song));
            wav.tailPeaks = SoundData::measureTailPeaks(wav.samples, wav.channels);
            WavFile::writeFile((dir / (std::string(song.name) + ".wav")).string(), wav);
        }
    } catch (const std::exception& e) {
        std::cerr << "tabuh-synth: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
