// tabuh-listen-train SOUND_DIR OUT.cpp: trains the stroke classifier's
// weights from the app's own 13 strokes and writes them as C++.
//
// Each stroke is drawn many times through StrokeAugmenter (pitch, decay,
// EQ, room, phone band, level), laid over silence or pink noise at a drawn
// SNR, and heard through the same Listener the app uses, so that the
// features are those of the live path, onset placing included. The class
// of no stroke at all is taught with chatter: voices of espeak-ng (other
// voices, languages and words than the test recordings' babble) talking
// over each other, alone and under the strokes; every onset the listener
// hears in it before a stroke is an example. A softmax regression is then
// fitted by plain gradient descent. Every draw comes from fixed seeds: the
// same sounds give the same file, byte for byte.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "assets/wav_file.h"
#include "audio/listen/listener.h"
#include "pink_noise.h"
#include "prng.h"
#include "stroke_augmenter.h"

namespace {

constexpr double kRate = 48000.0;
constexpr int kVariants = 160;
constexpr int kIterations = 4000;
constexpr double kStep = 0.5, kL2 = 1e-3;
constexpr int F = StrokeFeatures::kCount, C = StrokeClassifier::kClasses;
constexpr int kNone = StrokeClassifier::kNotAStroke;
// The strokes are told apart by what they sound like, not by what sounded before them: the rise (the last
// features) weighs only in the score of no stroke.
constexpr int kStrokeInputs = F - 2;
// Chatter: this many seconds of voices, a share of the strokes drawn over it.
constexpr double kChatterSeconds = 60.0;
constexpr double kOverChatter = 0.35;

struct Sample {
    StrokeFeatures::Values f;
    int label;
    bool overChatter = false;  // a stroke heard over voices: it teaches what is a stroke, not which
};

double meanSquare(std::span<const float> x)
{
    double p = 1e-12;
    for (float v : x)
        p += static_cast<double>(v) * v;
    return p / static_cast<double>(std::max<std::size_t>(x.size(), 1));
}

// Voices of espeak-ng talking over each other at 48 kHz: other voices and words than the test recordings'.
std::vector<float> chatter()
{
    const char* texts[] = {"could you pass me the water bottle and the blue folder from the shelf by the window",
        "my brother moved to a small town in the hills last year and he likes it very much",
        "the bus was late again this morning so I walked the last part of the way to work",
        "saya akan pergi ke pasar besok pagi untuk membeli sayur dan buah segar",
        "kami belajar bermain musik bersama setiap minggu di rumah nenek",
        "have you seen the new film everyone keeps talking about at the office",
        "turn left after the bridge and then keep going until you reach the big red gate",
        "anak anak itu tertawa dan berlari di halaman sekolah setelah hujan berhenti"};
    const char* voices[] = {"en-us+m1", "en-gb-scotland+f1", "en-029+m4", "id+f5", "ms+m6", "en-gb-x-rp+f2", "id+m2",
        "en-us+f4"};
    const auto dir = std::filesystem::temp_directory_path() / ("tabuh-listen-train-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto frames = static_cast<std::size_t>(kChatterSeconds * kRate);
    std::vector<float> sum(frames, 0.0f);
    for (int v = 0; v < 8; ++v) {
        const auto raw = dir / "voice.raw.wav", wav = dir / "voice.wav";
        std::string text;
        for (int r = 0; r < 8; ++r)
            text += std::string(texts[(v + 3 * r) % 8]) + ". ";
        const std::string speak = "espeak-ng -v " + std::string(voices[v]) + " -s " + std::to_string(140 + 9 * v) +
                                  " -w '" + raw.string() + "' '" + text + "'";
        const std::string convert = "sox -R -q '" + raw.string() + "' -r 48000 -c 1 -b 16 '" + wav.string() + "' pad " +
                                    std::to_string(0.7 * v) + " 0";
        if (std::system(speak.c_str()) != 0 || std::system(convert.c_str()) != 0) {
            std::filesystem::remove_all(dir);
            throw std::runtime_error("espeak-ng and sox are needed for the chatter (scripts/install-deps.sh --test)");
        }
        const auto voice = WavFile::toFloat(WavFile::readFile(wav.string()).samples);
        // Voices come and go: each talks in stretches of a few seconds.
        Prng gate(Prng::seedFromName("listen-train/chatter/" + std::to_string(v)));
        double level = 1.0;
        for (std::size_t i = 0; i < frames; ++i) {
            if (i % static_cast<std::size_t>(2 * kRate) == 0)
                level = gate.uniform() < 0.25 ? 0.0 : std::pow(10.0, gate.range(-10.0, 0.0) / 20.0);
            sum[i] += static_cast<float>(level) * voice[i % voice.size()];
        }
    }
    std::filesystem::remove_all(dir);
    const auto gain = static_cast<float>(0.1 / std::sqrt(meanSquare(sum)));
    for (auto& x : sum)
        x *= gain;
    return sum;
}

// One variant heard over its background: its features, and those of every onset heard in the background
// before it (no stroke's). False when the listener heard no onset at the stroke.
bool hear(const std::vector<float>& stroke, const std::vector<float>& voices, Prng& prng, std::uint64_t seed,
    StrokeFeatures::Values& out, bool& overChatter, std::vector<StrokeFeatures::Values>& before)
{
    const auto lead = static_cast<std::size_t>(0.4 * kRate);
    std::vector<float> mix(lead + std::min<std::size_t>(stroke.size(), static_cast<std::size_t>(0.3 * kRate)), 0.0f);
    const auto head = std::min<std::size_t>(stroke.size(), static_cast<std::size_t>(0.25 * kRate));
    const double power = meanSquare(std::span<const float>(stroke).first(head));
    const double snrDb = prng.uniform() < 0.3 ? 60.0 : prng.range(3.0, 40.0);
    const double noiseRms = std::sqrt(power / std::pow(10.0, snrDb / 10.0));
    PinkNoise pink(seed);
    for (std::size_t i = 0; i < mix.size(); ++i) {
        mix[i] = static_cast<float>(pink.next() * noiseRms / 0.1);
        if (i >= lead && i - lead < stroke.size())
            mix[i] += stroke[i - lead];
    }
    overChatter = prng.uniform() < kOverChatter;
    if (overChatter) {
        // Voices 0-25 dB under the stroke, from a drawn place in the chatter, over a faint hiss.
        const double voiceRms = std::sqrt(power / std::pow(10.0, prng.range(0.0, 25.0) / 10.0));
        const auto from = static_cast<std::size_t>(prng.uniform() * static_cast<double>(voices.size() - mix.size()));
        const double hiss = std::sqrt(power / 1e4) / 0.1;
        PinkNoise faint(seed ^ 0x5bd1e995u);
        for (std::size_t i = 0; i < mix.size(); ++i) {
            const float s = i >= lead && i - lead < stroke.size() ? stroke[i - lead] : 0.0f;
            mix[i] = s + static_cast<float>(voices[from + i] * voiceRms / 0.1 + faint.next() * hiss);
        }
    }
    static const StrokeClassifier::Weights none{};
    static const StrokeClassifier blank(none);
    Listener listener(kRate, {}, blank);
    for (std::size_t at = 0; at < mix.size(); at += 128)
        listener.process(std::span<const float>(mix).subspan(at, std::min<std::size_t>(128, mix.size() - at)));
    bool found = false;
    for (const auto& h : listener.take()) {
        const double t = h.time - static_cast<double>(lead) / kRate;
        if (t > -0.03 && t < 0.06 && !found) {
            out = h.features;
            found = true;
        } else if (t < -0.06 && t > -0.3) {
            before.push_back(h.features);
        }
    }
    return found;
}

// The onsets heard in the chatter alone, at a few levels over a faint hiss.
std::vector<StrokeFeatures::Values> heardInChatter(const std::vector<float>& voices)
{
    static const StrokeClassifier::Weights none{};
    static const StrokeClassifier blank(none);
    std::vector<StrokeFeatures::Values> out;
    PinkNoise hiss(Prng::seedFromName("listen-train/chatter-hiss"));
    int part = 0;
    const auto length = static_cast<std::size_t>(10 * kRate);
    for (std::size_t from = 0; from + length <= voices.size(); from += length, ++part) {
        const float gain = static_cast<float>(std::pow(10.0, -6.0 * (part % 4) / 20.0));
        Listener listener(kRate, {}, blank);
        std::vector<float> x(length);
        for (std::size_t i = 0; i < length; ++i)
            x[i] = gain * voices[from + i] + static_cast<float>(hiss.next() * 0.001);
        for (std::size_t at = 0; at < x.size(); at += 128)
            listener.process(std::span<const float>(x).subspan(at, std::min<std::size_t>(128, x.size() - at)));
        for (const auto& h : listener.take())
            out.push_back(h.features);
    }
    return out;
}

void writeWeights(const std::string& path, const StrokeClassifier::Weights& w, const std::string& report)
{
    std::ofstream out(path);
    auto num = [](double v) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.9g", v);
        return std::string(buf);
    };
    // The report's parts one to a line, within the width of the code.
    std::string lines = report;
    for (std::size_t at = 0; (at = lines.find("; ", at)) != std::string::npos;)
        lines.replace(at, 2, "\n// ");
    out << "// Generated by tabuh-listen-train from the app's stroke sounds: do not edit.\n"
           "// "
        << lines
        << "\n"
           "// clang-format off\n"
           "#include \"audio/listen/stroke_classifier.h\"\n\n"
           "namespace {\n"
           "const StrokeClassifier::Weights kWeights{\n    {";
    for (int j = 0; j < F; ++j)
        out << (j ? ", " : "") << num(w.mean[j]);
    out << "},\n    {";
    for (int j = 0; j < F; ++j)
        out << (j ? ", " : "") << num(w.scale[j]);
    out << "},\n    {{\n";
    for (int c = 0; c < C; ++c) {
        out << "        {";
        for (int j = 0; j <= F; ++j)
            out << (j ? ", " : "") << num(w.stroke[c][j]);
        out << "},  // " << (c == kNone ? std::string_view("no stroke") : StrokeSet::name(c)) << "\n";
    }
    out << "    }},\n};\n}  // namespace\n\n"
           "const StrokeClassifier& StrokeClassifier::shipped()\n{\n"
           "    static const StrokeClassifier classifier(kWeights);\n    return classifier;\n}\n";
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: tabuh-listen-train SOUND_DIR OUT.cpp\n";
        return 2;
    }
    try {
        std::vector<Sample> train, held;
        const auto voices = chatter();
        int chatterOnsets = 0;
        for (const auto& f : heardInChatter(voices))
            (chatterOnsets++ % 5 == 4 ? held : train).push_back({f, kNone});
        for (int c = 0; c < StrokeSet::kCount; ++c) {
            const std::string name(StrokeSet::name(c));
            const auto wav = WavFile::readFile(std::string(argv[1]) + "/" + name + ".wav");
            if (wav.channels != 1)
                throw std::runtime_error(name + ": the strokes are mono");
            // The features read the first 20 ms; a third of a second carries the room's part in them.
            std::vector<float> clean = WavFile::toFloat(wav.samples);
            clean.resize(std::min(clean.size(), static_cast<std::size_t>(0.35 * kRate)));
            Prng prng(Prng::seedFromName("listen-train/" + name));
            for (int v = 0; v < kVariants; ++v) {
                const auto variant = v == 0 ? clean : StrokeAugmenter::variant(clean, prng);
                Sample s{{}, c};
                std::vector<StrokeFeatures::Values> before;
                const bool heard = hear(variant, voices, prng, prng.next(), s.f, s.overChatter, before);
                for (const auto& f : before)
                    (chatterOnsets++ % 5 == 4 ? held : train).push_back({f, kNone});
                if (!heard)
                    continue;
                (v % 5 == 4 ? held : train).push_back(s);
            }
        }

        // Standardise, then fit.
        StrokeClassifier::Weights w{};
        for (int j = 0; j < F; ++j) {
            double m = 0, ss = 0;
            for (const auto& s : train)
                m += s.f[j];
            m /= static_cast<double>(train.size());
            for (const auto& s : train)
                ss += (s.f[j] - m) * (s.f[j] - m);
            w.mean[j] = m;
            w.scale[j] = std::sqrt(ss / static_cast<double>(train.size())) + 1e-6;
        }
        std::vector<std::array<double, F + 1>> x(train.size());
        for (std::size_t i = 0; i < train.size(); ++i) {
            x[i][0] = 1.0;
            for (int j = 0; j < F; ++j)
                x[i][j + 1] = (train[i].f[j] - w.mean[j]) / w.scale[j];
        }
        // The strokes: a softmax over the 13, from the strokes heard over silence or steady noise.
        std::vector<std::array<double, F + 1>> grad(C);
        std::size_t strokes = 0;
        for (const auto& t : train)
            strokes += t.label != kNone;
        for (int it = 0; it < kIterations; ++it) {
            for (auto& g : grad)
                g.fill(0.0);
            for (std::size_t i = 0; i < train.size(); ++i) {
                if (train[i].label == kNone)
                    continue;
                std::array<double, StrokeSet::kCount> z{};
                double top = -1e300;
                for (int c = 0; c < StrokeSet::kCount; ++c) {
                    double s = 0;
                    for (int j = 0; j <= kStrokeInputs; ++j)
                        s += w.stroke[c][j] * x[i][j];
                    z[c] = s;
                    top = std::max(top, s);
                }
                double sum = 0;
                for (int c = 0; c < StrokeSet::kCount; ++c)
                    sum += (z[c] = std::exp(z[c] - top));
                for (int c = 0; c < StrokeSet::kCount; ++c) {
                    const double e = z[c] / sum - (c == train[i].label ? 1.0 : 0.0);
                    for (int j = 0; j <= kStrokeInputs; ++j)
                        grad[c][j] += e * x[i][j];
                }
            }
            for (int c = 0; c < StrokeSet::kCount; ++c)
                for (int j = 0; j <= kStrokeInputs; ++j)
                    w.stroke[c][j] -=
                        kStep * (grad[c][j] / static_cast<double>(strokes) + (j ? kL2 * w.stroke[c][j] : 0.0));
            // No stroke against any stroke: a logistic regression over every example, the two kinds weighed alike.
            auto& g = grad[kNone];
            const double nones = static_cast<double>(train.size() - strokes);
            const double weigh[2] = {0.5 / std::max(static_cast<double>(train.size()) - nones, 1.0),
                0.5 / std::max(nones, 1.0)};
            for (std::size_t i = 0; i < train.size(); ++i) {
                double s = 0;
                for (int j = 0; j <= F; ++j)
                    s += w.stroke[kNone][j] * x[i][j];
                const bool none = train[i].label == kNone;
                const double e = (1.0 / (1.0 + std::exp(-s)) - (none ? 1.0 : 0.0)) * weigh[none];
                for (int j = 0; j <= F; ++j)
                    g[j] += e * x[i][j];
            }
            for (int j = 0; j <= F; ++j)
                w.stroke[kNone][j] -= kStep * 4.0 * (g[j] + (j ? kL2 * w.stroke[kNone][j] : 0.0));
        }

        const StrokeClassifier classifier(w);
        // Strokes: chosen right among all 13 and not taken for no stroke; no stroke: taken for none.
        auto accuracy = [&](const std::vector<Sample>& set, bool strokes) {
            int right = 0, count = 0;
            for (const auto& s : set) {
                if ((s.label == kNone) == strokes)
                    continue;
                const auto choice = classifier.choose(s.f, {});
                ++count;
                right += strokes ? !choice.notAStroke && choice.stroke == s.label : choice.notAStroke;
            }
            return count == 0 ? 0.0 : static_cast<double>(right) / static_cast<double>(count);
        };
        char report[240];
        std::snprintf(report, sizeof report,
            "%zu training and %zu held-out examples (%d onsets in chatter); accuracy among all 13: %.3f trained, "
            "%.3f held out; chatter passed over: %.3f, %.3f",
            train.size(), held.size(), chatterOnsets, accuracy(train, true), accuracy(held, true),
            accuracy(train, false), accuracy(held, false));
        std::cout << report << "\n";
        writeWeights(argv[2], w, report);
    } catch (const std::exception& e) {
        std::cerr << "tabuh-listen-train: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
