// tabuh-listen-corpus SOUND_DIR OUT_DIR [--slice]
//
// Writes the recordings that the listening benchmark scores, the same
// bytes on every run: for each instrument a pattern of its strokes at a
// drawn tempo from 60 to 180 BPM, played with human timing (jitter with a
// standard deviation of 10-20 ms) by a "learner" whose strokes are
// augmented variants of ours (other seeds than the trainer's), under each
// condition: clean, room reverb, pink noise at 30/20/10/5 dB, speech babble
// at 10 dB (voices from espeak-ng), gain swings of 36 dB, a phone's band
// (150 Hz-7 kHz), room + phone + babble at 10 dB, and echo: the lesson's
// own strokes coming back through a 30 ms, -6 dB room path, with what the
// lesson played beside it as the reference.
//
// For COND/NAME.wav it writes COND/NAME.truth (one line per learner stroke:
// its start in seconds and its stroke name) and, for echo, NAME.ref.wav
// (what the app played), NAME.lesson (the lesson's stroke times as they
// reach the microphone) and NAME.noecho.wav (the same learner without the
// echo). Where Debian's hydrogen-drumkits is installed, other_clean and
// other_pink10 hold takes of another maker's recorded hand drums (bongos, a
// cajon, a tambourine) standing in for the rebana and the tamborin: nothing
// of them is in the training. --slice writes two instruments and the clean, pink 10 dB and echo
// conditions only, for the tests.
//
// tabuh-listen-corpus --lesson NOTES SOUND_DIR OUT.wav LATE_MS
// writes what a learner playing along with a lesson might have recorded:
// every note of the lesson's notes file (times from the video's start)
// played LATE_MS late on average with a jitter of sd 15 ms, in a room, with
// pink noise 20 dB under it; OUT.truth holds each note's time and its true
// offset in ms.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "assets/wav_file.h"
#include "audio/listen/stroke_set.h"
#include "biquad.h"
#include "pink_noise.h"
#include "prng.h"
#include "sparse_room.h"
#include "stroke_augmenter.h"

namespace fs = std::filesystem;

namespace {

constexpr double kRate = 48000.0;
constexpr double kSeconds = 24.0;
constexpr const char* kInstruments[] = {"Rebana", "Ketipung", "Balasik", "Tamborin", "Icik", "Marawis", "Tam", "Jidor",
    "BasSteal", "BasBanjari"};

struct Hit {
    double time;
    int stroke;
};

struct Take {
    std::string instrument;
    std::vector<Hit> planned;  // the lesson's times
    std::vector<Hit> played;   // the learner's, with jitter
};

double gauss(Prng& prng)
{
    const double u = std::max(prng.uniform(), 1e-12), v = prng.uniform();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * 3.14159265358979 * v);
}

Take makeTake(const std::string& instrument, Prng& prng)
{
    Take take{instrument, {}, {}};
    const auto strokes = *StrokeSet::instrument(instrument);
    const double bpm = prng.range(60.0, 180.0);
    const double jitter = prng.range(0.010, 0.020);
    // Eighth notes at slow tempi, quarters at fast ones; a step rests a fifth of the time.
    const double step = 60.0 / bpm / (bpm < 110 ? 2.0 : 1.0);
    std::vector<int> pattern(8);
    for (auto& p : pattern)
        p = prng.uniform() < 0.2 ? -1 : strokes[static_cast<std::size_t>(prng.below(static_cast<int>(strokes.size())))];
    pattern[0] = strokes[0];
    int k = 0;
    for (double t = 1.0; t < kSeconds - 1.5; t += step, ++k) {
        const int s = pattern[static_cast<std::size_t>(k) % pattern.size()];
        if (s < 0)
            continue;
        take.planned.push_back({t, s});
        take.played.push_back({t + std::clamp(gauss(prng) * jitter, -0.05, 0.05), s});
    }
    // Keep the learner's strokes apart by at least 60 ms after the jitter.
    std::vector<Hit> kept;
    for (const auto& h : take.played)
        if (kept.empty() || h.time - kept.back().time >= 0.06)
            kept.push_back(h);
    take.played = kept;
    return take;
}

std::vector<float> render(const std::vector<Hit>& hits, const std::vector<std::vector<float>>& sounds, Prng* vary)
{
    std::vector<float> out(static_cast<std::size_t>(kSeconds * kRate), 0.0f);
    for (const auto& h : hits) {
        const auto& clean = sounds[static_cast<std::size_t>(h.stroke)];
        const std::vector<float> s = vary ? StrokeAugmenter::variant(clean, *vary) : clean;
        // A hand's strokes are not all as loud: +-4 dB.
        const float level = vary ? static_cast<float>(std::pow(10.0, vary->range(-4.0, 4.0) / 20.0)) : 0.5f;
        const auto at = static_cast<std::size_t>(std::lround(h.time * kRate));
        for (std::size_t i = 0; i < s.size() && at + i < out.size(); ++i)
            out[at + i] += level * s[i];
    }
    return out;
}

double power(const std::vector<float>& x)
{
    double p = 1e-20;
    for (float v : x)
        p += static_cast<double>(v) * v;
    return p / static_cast<double>(x.size());
}

void addAt(std::vector<float>& x, const std::vector<float>& noise, double snrDb)
{
    const double gain = std::sqrt(power(x) / power(noise) / std::pow(10.0, snrDb / 10.0));
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] += static_cast<float>(gain * noise[i % noise.size()]);
}

std::vector<float> pink(std::uint64_t seed, std::size_t n)
{
    PinkNoise p(seed);
    std::vector<float> out(n);
    for (auto& v : out)
        v = static_cast<float>(p.next());
    return out;
}

// Six voices of espeak-ng talking over each other, at 48 kHz.
std::vector<float> babble(const fs::path& dir)
{
    const char* texts[] = {"the quick brown fox jumps over the lazy dog while the children play in the yard",
        "please remember to bring your drum to the lesson on thursday afternoon",
        "we will meet again at the market near the station after the rain stops",
        "she sells sea shells by the sea shore and the shells she sells are surely shells",
        "one two three four five six seven eight nine ten and then we start again",
        "the weather today is warm with a gentle wind from the south and clear skies"};
    const char* voices[] = {"en", "en+f3", "en+m3", "en+f2", "en+m7", "en+f4"};
    std::vector<float> sum(static_cast<std::size_t>(kSeconds * kRate), 0.0f);
    for (int v = 0; v < 6; ++v) {
        const fs::path raw = dir / ("_voice" + std::to_string(v) + ".raw.wav");
        const fs::path wav = dir / ("_voice" + std::to_string(v) + ".wav");
        std::string text;
        for (int r = 0; r < 4; ++r)
            text += std::string(texts[(v + r) % 6]) + ". ";
        const std::string speak = "espeak-ng -v " + std::string(voices[v]) + " -s " + std::to_string(150 + 10 * v) +
                                  " -w '" + raw.string() + "' '" + text + "'";
        const std::string convert = "sox -R -q '" + raw.string() + "' -r 48000 -c 1 -b 16 '" + wav.string() + "' pad " +
                                    std::to_string(0.3 * v) + " 0";
        if (std::system(speak.c_str()) != 0 || std::system(convert.c_str()) != 0)
            throw std::runtime_error("espeak-ng and sox are needed for the babble (scripts/install-deps.sh --test)");
        const auto voice = WavFile::toFloat(WavFile::readFile(wav.string()).samples);
        for (std::size_t i = 0; i < sum.size(); ++i)
            sum[i] += voice[i % voice.size()];
        fs::remove(raw);
        fs::remove(wav);
    }
    return sum;
}

void writeWav(const fs::path& path, const std::vector<float>& x)
{
    WavData d;
    d.channels = 1;
    d.sampleRate = 48000;
    d.samples = WavFile::toInt16(x);
    WavFile::writeFile(path.string(), d);
}

void writeHits(const fs::path& path, const std::vector<Hit>& hits, double shift)
{
    std::ofstream out(path);
    for (const auto& h : hits) {
        char line[80];
        std::snprintf(line, sizeof line, "%.6f %s\n", h.time + shift, std::string(StrokeSet::name(h.stroke)).c_str());
        out << line;
    }
}

}  // namespace

// Another maker's hand drums, recorded (Debian's hydrogen-drumkits, "Gimme A Hand"): bongos, a cajon and a
// tambourine, each velocity layer a stroke of its own, standing in for the instrument whose strokes they
// are closest to. Written under other_clean and other_pink10 when the kit is installed.
void otherMakers(const fs::path& out, std::uint64_t seed)
{
    const fs::path kit = "/usr/share/hydrogen/data/drumkits/Gimme A Hand 1.0";
    if (!fs::is_directory(kit)) {
        std::cerr << "tabuh-listen-corpus: no recorded hand drums (install hydrogen-drumkits): other_* skipped\n";
        return;
    }
    struct Source {
        const char* take;
        const char* instrument;
        std::vector<std::pair<std::string, std::string>> strokes;  // the kit's sample, the stroke it stands for
    };
    const Source sources[] = {
        {"Rebana-bongo", "Rebana", {{"BongoLo", "Rebana_dung"}, {"BongoHi", "Rebana_tak"}}},
        {"Rebana-cajon", "Rebana", {{"CajonThumps", "Rebana_dung"}, {"CajonSlaps", "Rebana_tak"}}},
        {"Tamborin-tambourine", "Tamborin", {{"Tambourine", "Cik"}}},
    };
    const char* layers[] = {"Softest", "Soft", "Med", "Hard", "Hardest"};
    Prng prng(seed);
    for (const auto& source : sources) {
        // Each sample at every velocity, taken to 48 kHz mono.
        std::vector<std::vector<std::vector<float>>> sounds;
        for (const auto& [sample, stroke] : source.strokes) {
            sounds.emplace_back();
            for (const char* layer : layers) {
                const fs::path in = kit / (sample + "-" + layer + ".wav"), tmp = out / "_sample.wav";
                const std::string convert =
                    "sox -R -q '" + in.string() + "' -r 48000 -c 1 -b 16 '" + tmp.string() + "'";
                if (std::system(convert.c_str()) != 0)
                    throw std::runtime_error("sox could not read " + in.string());
                sounds.back().push_back(WavFile::toFloat(WavFile::readFile(tmp.string()).samples));
                fs::remove(tmp);
            }
        }
        const double bpm = prng.range(60.0, 180.0), jitter = prng.range(0.010, 0.020);
        const double step = 60.0 / bpm / (bpm < 110 ? 2.0 : 1.0);
        std::vector<int> pattern(8);
        for (auto& p : pattern)
            p = prng.uniform() < 0.2 ? -1 : prng.below(static_cast<int>(source.strokes.size()));
        pattern[0] = 0;
        std::vector<float> x(static_cast<std::size_t>(kSeconds * kRate), 0.0f);
        std::vector<Hit> played;
        double last = -1;
        int k = 0;
        for (double t = 1.0; t < kSeconds - 1.5; t += step, ++k) {
            const int s = pattern[static_cast<std::size_t>(k) % pattern.size()];
            if (s < 0)
                continue;
            const double at = t + std::clamp(gauss(prng) * jitter, -0.05, 0.05);
            if (at - last < 0.06)
                continue;
            last = at;
            played.push_back({at, *StrokeSet::find(source.strokes[static_cast<std::size_t>(s)].second)});
            // Mostly the middle layers; now and then the softest or hardest.
            const int layer = std::clamp(static_cast<int>(std::lround(2.0 + gauss(prng))), 0, 4);
            const auto& sound = sounds[static_cast<std::size_t>(s)][static_cast<std::size_t>(layer)];
            const auto first = static_cast<std::size_t>(std::lround(at * kRate));
            for (std::size_t i = 0; i < sound.size() && first + i < x.size(); ++i)
                x[first + i] += 0.7f * sound[i];
        }
        for (const char* cond : {"other_clean", "other_pink10"}) {
            std::vector<float> y = x;
            addAt(y, pink(prng.next(), y.size()), std::string(cond) == "other_clean" ? 40.0 : 10.0);
            fs::create_directories(out / cond);
            writeWav(out / cond / (std::string(source.take) + ".wav"), y);
            writeHits(out / cond / (std::string(source.take) + ".truth"), played, 0.0);
        }
    }
}

int lessonTake(const std::string& notesPath, const std::string& soundDir, const fs::path& out, double lateMs)
{
    std::ifstream in(notesPath);
    if (!in)
        throw std::runtime_error("cannot read " + notesPath);
    std::vector<Hit> hits;
    std::vector<double> offsets;
    Prng prng(Prng::seedFromName("listen-corpus/lesson/" + notesPath.substr(notesPath.find_last_of('/') + 1)));
    double last = 0;
    for (std::string word; in >> word;) {
        if (word == "note") {
            double t;
            std::string name;
            in >> t >> name;
            const auto stroke = StrokeSet::find(name);
            if (!stroke)
                throw std::runtime_error(notesPath + ": no stroke " + name);
            const double off = lateMs / 1000.0 + std::clamp(gauss(prng) * 0.015, -0.045, 0.045);
            hits.push_back({t + off, *stroke});
            offsets.push_back(off);
            last = std::max(last, t);
        } else {
            std::string rest;
            std::getline(in, rest);
        }
    }
    std::vector<std::vector<float>> sounds;
    for (int c = 0; c < StrokeSet::kCount; ++c)
        sounds.push_back(
            WavFile::toFloat(WavFile::readFile(soundDir + "/" + std::string(StrokeSet::name(c)) + ".wav").samples));
    std::vector<float> x(static_cast<std::size_t>((last + 2.0) * kRate), 0.0f);
    Prng vary(prng.next());
    for (const auto& h : hits) {
        const auto s = StrokeAugmenter::variant(sounds[static_cast<std::size_t>(h.stroke)], vary);
        const auto at = static_cast<std::size_t>(std::lround(h.time * kRate));
        for (std::size_t i = 0; i < s.size() && at + i < x.size(); ++i)
            x[at + i] += s[i];
    }
    const SparseRoom room(prng, 0.5, 0.5, kRate);
    std::vector<float> wet(x.size());
    room.apply(x, wet);
    addAt(wet, pink(prng.next(), wet.size()), 20.0);
    writeWav(out, wet);
    std::ofstream truth(out.string() + ".truth");
    for (std::size_t i = 0; i < hits.size(); ++i) {
        char line[80];
        std::snprintf(line, sizeof line, "%.6f %.3f\n", hits[i].time - offsets[i], offsets[i] * 1000.0);
        truth << line;
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 6 && std::string(argv[1]) == "--lesson") {
        try {
            return lessonTake(argv[2], argv[3], argv[4], std::stod(argv[5]));
        } catch (const std::exception& e) {
            std::cerr << "tabuh-listen-corpus: " << e.what() << "\n";
            return 1;
        }
    }
    if (argc < 3 || argc > 4 || (argc == 4 && std::string(argv[3]) != "--slice")) {
        std::cerr << "usage: tabuh-listen-corpus SOUND_DIR OUT_DIR [--slice]\n"
                     "       tabuh-listen-corpus --lesson NOTES SOUND_DIR OUT.wav LATE_MS\n";
        return 2;
    }
    const bool slice = argc == 4;
    try {
        std::vector<std::vector<float>> sounds;
        for (int c = 0; c < StrokeSet::kCount; ++c)
            sounds.push_back(WavFile::toFloat(
                WavFile::readFile(std::string(argv[1]) + "/" + std::string(StrokeSet::name(c)) + ".wav").samples));
        const fs::path out = argv[2];
        fs::create_directories(out);
        const std::vector<std::string> conditions =
            slice ? std::vector<std::string>{"clean", "pink10", "echo"}
                  : std::vector<std::string>{"clean", "reverb", "pink30", "pink20", "pink10", "pink5", "babble10",
                        "gain36", "phone", "room_phone_babble10", "echo"};
        const std::vector<float> voices = slice ? std::vector<float>{} : babble(out);
        const auto micNoise = pink(Prng::seedFromName("listen-corpus/mic"), static_cast<std::size_t>(kSeconds * kRate));
        int count = 0;
        for (const auto* instrument : kInstruments) {
            if (slice && count++ >= 2)
                break;
            Prng prng(Prng::seedFromName(std::string("listen-corpus/") + instrument));
            const Take take = makeTake(instrument, prng);
            Prng vary(prng.next());
            const auto learner = render(take.played, sounds, &vary);
            for (const auto& cond : conditions) {
                fs::create_directories(out / cond);
                Prng draw(Prng::seedFromName("listen-corpus/" + cond + "/" + instrument));
                std::vector<float> x = learner;
                auto inRoom = [&](std::vector<float> y, double t60, double wet) {
                    const SparseRoom room(draw, t60, wet, kRate);
                    std::vector<float> r(y.size());
                    room.apply(y, r);
                    return r;
                };
                if (cond == "reverb" || cond == "room_phone_babble10")
                    x = inRoom(x, 0.6, 0.7);
                if (cond == "phone" || cond == "room_phone_babble10")
                    StrokeAugmenter::phoneBand(x, kRate);
                if (cond.rfind("pink", 0) == 0)
                    addAt(x, pink(draw.next(), x.size()), std::stod(cond.substr(4)));
                if (cond == "babble10" || cond == "room_phone_babble10")
                    addAt(x, voices, 10.0);
                if (cond == "gain36") {
                    // The level wanders over 36 dB: a slow swing and a few sudden steps.
                    double stepDb = 0;
                    for (std::size_t i = 0; i < x.size(); ++i) {
                        if (i % static_cast<std::size_t>(3 * kRate) == 0)
                            stepDb = draw.range(-12.0, 0.0);
                        const double t = static_cast<double>(i) / kRate;
                        const double db = -12.0 + 12.0 * std::sin(2.0 * 3.14159265358979 * t / 7.0) + stepDb;
                        x[i] *= static_cast<float>(std::pow(10.0, db / 20.0));
                    }
                }
                const std::string name = instrument;
                if (cond == "echo") {
                    // The lesson plays its plan with our clean strokes; it comes back 30 ms late, 6 dB down, through a
                    // room.
                    const auto lesson = render(take.planned, sounds, nullptr);
                    x = inRoom(x, 0.4, 0.4);
                    std::vector<float> quiet = x;
                    std::vector<float> delayed(lesson.size(), 0.0f);
                    const auto d = static_cast<std::size_t>(0.030 * kRate);
                    for (std::size_t i = 0; i + d < lesson.size(); ++i)
                        delayed[i + d] = 0.5f * lesson[i];
                    const auto echo = inRoom(delayed, 0.4, 0.4);
                    for (std::size_t i = 0; i < x.size(); ++i)
                        x[i] += echo[i];
                    addAt(quiet, micNoise, 40.0);
                    writeWav(out / cond / (name + ".noecho.wav"), quiet);
                    writeWav(out / cond / (name + ".ref.wav"), lesson);
                    writeHits(out / cond / (name + ".lesson"), take.planned, 0.030);
                }
                // Every microphone hisses a little.
                addAt(x, micNoise, cond == "gain36" ? 30.0 : 40.0);
                writeWav(out / cond / (name + ".wav"), x);
                writeHits(out / cond / (name + ".truth"), take.played, 0.0);
            }
        }
        if (!slice)
            otherMakers(out, Prng::seedFromName("listen-corpus/other-makers"));
    } catch (const std::exception& e) {
        std::cerr << "tabuh-listen-corpus: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
