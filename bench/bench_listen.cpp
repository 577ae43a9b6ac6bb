// tabuh-bench-listen CORPUS_DIR [--no-peer] [--require F]
//
// Scores the core's listener on the recordings that tabuh-listen-corpus
// writes, and aubio's aubioonset (each of its onset methods at its default
// setting) on the same files as the peer: onset F-measure within 50 ms per
// condition, the matched onsets' timing error (after one constant offset),
// how long after an onset it is decided, stroke accuracy within the
// instrument, the lesson's echo taken for the learner, and the timing
// judge on drawn passes with missed and extra strokes and an unknown delay.
// The recordings are read as tabuh-listen reads them, in 128-frame blocks.
// --require F: exit 1 when the F-measure of any condition is under F (the
// tests run it so on a slice of the recordings).
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "assets/wav_file.h"
#include "audio/listen/listener.h"
#include "audio/listen/timing_judge.h"

namespace fs = std::filesystem;

namespace {

// In seconds and to either side of the true onset, the limit itself included. The count of echoed
// lesson strokes uses the same window.
constexpr double kWindow = 0.050;
// Passed as they stand to aubioonset's -O option, and also the keys of the peer scores.
const char* const kAubioMethods[] = {"hfc", "energy", "complex", "phase", "specdiff", "kl", "mkl", "specflux"};

// One entry of a .truth or .lesson file: the onset in seconds and the stroke's name, which is
// compared with StrokeSet::name().
struct Truth {
    double time;
    std::string stroke;
};

// Reads pairs separated by white space until one does not parse; a file that cannot be opened
// gives an empty list.
std::vector<Truth> readTruth(const fs::path& path)
{
    std::vector<Truth> out;
    std::ifstream in(path);
    Truth t;
    while (in >> t.time >> t.stroke)
        out.push_back(t);
    return out;
}

std::vector<float> readWav(const fs::path& path) { return WavFile::toFloat(WavFile::readFile(path.string()).samples); }

// One-to-one matches within the window, closest first: (truth index, found index) pairs.
std::vector<std::pair<int, int>> match(const std::vector<double>& truth, const std::vector<double>& found, double shift)
{
    struct Pair {
        double d;
        int i, j;
    };
    // Holds every pair within the window, so one onset may stand in several of them until the loop
    // below settles who gets it.
    std::vector<Pair> pairs;
    for (int i = 0; i < static_cast<int>(truth.size()); ++i)
        for (int j = 0; j < static_cast<int>(found.size()); ++j) {
            // The shift is taken off the found time, so a positive one makes up for onsets
            // reported late.
            const double d = std::abs(found[static_cast<std::size_t>(j)] - shift - truth[static_cast<std::size_t>(i)]);
            if (d <= kWindow)
                pairs.push_back({d, i, j});
        }
    // The order decides the matches. With truths at 1.00 and 1.04 and one found onset at 1.03, the
    // distances are 0.03 and 0.01: the onset goes to 1.04, and 1.00 stays unmatched.
    std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.d < b.d; });
    std::vector<char> ti(truth.size(), 0), fj(found.size(), 0);
    std::vector<std::pair<int, int>> out;
    for (const auto& p : pairs)
        if (!ti[static_cast<std::size_t>(p.i)] && !fj[static_cast<std::size_t>(p.j)]) {
            ti[static_cast<std::size_t>(p.i)] = fj[static_cast<std::size_t>(p.j)] = 1;
            out.push_back({p.i, p.j});
        }
    // The pairs come out by distance, not by time; callers use the indices and must not rely on
    // the order.
    return out;
}

// Sums counts over files, so f() weighs each onset alike and is not a mean of the files' own
// scores. With 10 true, 9 found and 8 matched onsets, tp is 8, fp 1 and fn 2, and F is 16 / 19 =
// 0.842.
struct Score {
    double tp = 0, fp = 0, fn = 0;
    // matched may not exceed either count, or the unsigned differences wrap round; the one-to-one
    // pairs of match() keep to that.
    void add(std::size_t truth, std::size_t found, std::size_t matched)
    {
        tp += static_cast<double>(matched);
        fp += static_cast<double>(found - matched);
        fn += static_cast<double>(truth - matched);
    }
    double f() const { return tp > 0 ? 2 * tp / (2 * tp + fp + fn) : 0.0; }
};

// Takes a copy, so the caller's order survives the sort. The result is a value from the list,
// never an interpolated one: of 10 values, p = 0.5 gives index 5 and p = 0.95 index 9. The cap
// keeps p = 1 inside the list.
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(
        std::min<double>(static_cast<double>(v.size()) - 1, std::floor(p * static_cast<double>(v.size()))))];
}

// Runs one recording through a fresh Listener, so nothing learned from one file reaches the next.
// A reference is cut at the same offsets as the recording and must be at least as long. The time
// spent is added to seconds, not stored in it.
std::vector<Listener::Heard> listen(const std::vector<float>& x, const std::vector<float>* ref,
    std::span<const int> candidates, double& seconds)
{
    // The rate is fixed, here and where main() works out the length of the audio, so the
    // recordings must be at 48 kHz.
    Listener listener(48000.0, candidates);
    std::vector<Listener::Heard> out;
    const auto start = std::chrono::steady_clock::now();
    const std::span<const float> in(x);
    for (std::size_t at = 0; at < x.size(); at += 128) {
        // The last block may be short: 300 samples go in as 128, 128 and 44.
        const std::size_t n = std::min<std::size_t>(128, x.size() - at);
        listener.process(in.subspan(at, n),
            ref ? std::span<const float>(*ref).subspan(at, n) : std::span<const float>{});
        for (const auto& h : listener.take())
            out.push_back(h);
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return out;
}

// Runs aubioonset through the shell and reads one time in seconds after another from its output.
// Its messages are discarded and its exit status is not looked at, so a run that prints nothing
// gives an empty list and scores as all onsets missed.
std::vector<double> aubio(const fs::path& wav, const char* method)
{
    const std::string cmd = "aubioonset -i '" + wav.string() + "' -O " + method + " 2>/dev/null";
    std::vector<double> out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    double t;
    while (std::fscanf(p, "%lf", &t) == 1)
        out.push_back(t);
    pclose(p);
    return out;
}

// What one condition adds up to over its files. errors and delays are in seconds, with one entry
// for each matched onset of ours; strokesRight is counted out of strokesMatched.
struct ConditionFigures {
    Score ours;
    std::map<std::string, Score> peer;
    std::vector<double> errors, delays;
    double strokesRight = 0, strokesMatched = 0;
};

// The timing judge on drawn sessions of 8 passes of 16 notes at 60-180 BPM: learner jitter 15 ms,
// a lean per session, a drift per pass, 10 % of the notes missed, 10 % extra strokes anywhere, and an
// unknown 120 ms delay. Each pass is fitted on its own; the session's delay is the median of its passes'
// fits so far (a steady pattern lines up a step early or late as well when its first or last note is
// missed: the passes together settle it), and the pass is judged again with it.
void judgeFigures()
{
    // A fixed seed, so that repeated runs judge the same sessions and their figures can be
    // compared.
    std::mt19937 rng(22);
    std::normal_distribution<double> gauss(0.0, 1.0);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<double> errors;
    int missedTruly = 0, missedFound = 0, passes = 0;
    for (int session = 0; session < 60; ++session) {
        // Notes are half a beat apart: a draw of 0.5 gives 120 BPM and a step of 0.25 s.
        const double step = 60.0 / (60.0 + 120.0 * u(rng)) / 2.0, lean = 0.015 * gauss(rng), delay = 0.120;
        std::vector<double> fits;
        for (int p = 0; p < 8; ++p, ++passes) {
            // Seconds gained or lost per second, from -0.02 to 0.02: at 0.02 a note 2 s into the
            // pass comes 40 ms late.
            const double drift = (u(rng) - 0.5) * 0.04;
            std::vector<TimingJudge::Note> notes;
            std::vector<TimingJudge::Onset> onsets;
            std::vector<double> truth;
            std::vector<char> missed;
            for (int i = 0; i < 16; ++i) {
                const double t = i * step;
                notes.push_back({t, -1});
                const double off = lean + 0.015 * gauss(rng) + drift * t;
                // Kept for missed notes too, so that truth, missed and notes share one index. The
                // delay is left out, since the judge is expected to take it off.
                truth.push_back(off);
                const bool miss = u(rng) < 0.10;
                missed.push_back(miss);
                if (!miss)
                    onsets.push_back({t + delay + off, -1});
            }
            // The extras fall anywhere from half a step before the first note to half a step after
            // the last, moved by the delay like the real strokes.
            for (int e = 0; e < 2; ++e)  // 10 % extra: 1.6 a pass
                if (u(rng) < 0.8)
                    onsets.push_back({delay + u(rng) * 16 * step - 0.5 * step, -1});
            // The extras were appended after the notes' strokes, and at a fast tempo jitter can
            // swap neighbours; this puts all onsets in order of time.
            std::sort(onsets.begin(), onsets.end(), [](auto& a, auto& b) { return a.time < b.time; });
            // The first judging has no delay to go by, and only the latency it fits is kept.
            fits.push_back(TimingJudge::judge(notes, onsets).summary.latency);
            std::vector<double> sorted = fits;
            std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
            // With fits of 0.12, 0.37 and 0.12 s, where one pass lined up a 0.25 s step late, the
            // median stays at 0.12. For an even count it is the upper of the two middle values.
            const double settled = sorted[sorted.size() / 2];
            const auto judged = TimingJudge::judge(notes, onsets, settled);
            for (std::size_t i = 0; i < notes.size(); ++i) {
                // Only notes truly missed count towards the share found. A played note that the
                // judge calls missed enters neither this share nor the offset errors.
                if (missed[i]) {
                    ++missedTruly;
                    missedFound += judged.marks[i].missed;
                } else if (!judged.marks[i].missed) {
                    // Without the echo the learner's lean cannot be told from the delay: it is judged against it.
                    errors.push_back(std::abs(judged.marks[i].offset - (truth[i] - lean)));
                }
            }
        }
    }
    std::printf(
        "\njudge (%d passes of 16 notes in sessions of 8, jitter 15 ms, lean 15 ms, drift up to 2 %%, 10 %% missed, "
        "10 %% extra, unknown 120 ms delay):\n",
        passes);
    std::printf("  per-note offset error: median %.1f ms, p95 %.1f ms; truly missed notes reported missed: %.1f %%\n",
        1000 * percentile(errors, 0.5), 1000 * percentile(errors, 0.95),
        100.0 * missedFound / std::max(missedTruly, 1));
}

}  // namespace

int main(int argc, char** argv)
{
    bool peer = true;
    // F is never below 0, so without --require the check at the end passes for each condition.
    double require = -1;
    // Setting argc to 0 on an unknown argument, or on --require without a value, both ends this
    // loop and leads to the usage message below.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--no-peer")
            peer = false;
        else if (arg == "--require" && i + 1 < argc)
            require = std::stod(argv[++i]);
        else
            argc = 0;
    }
    if (argc < 2) {
        std::cerr << "usage: tabuh-bench-listen CORPUS_DIR [--no-peer] [--require F]\n";
        return 2;
    }
    const fs::path corpus = argv[1];
    if (!fs::is_directory(corpus)) {
        std::cerr << "tabuh-bench-listen: " << corpus.string() << " is not a folder of recordings\n";
        return 2;
    }
    std::map<std::string, ConditionFigures> figures;
    std::vector<std::string> order;
    double seconds = 0, audioSeconds = 0, echoSeconds = 0, echoAudioSeconds = 0;
    double echoFalse = 0, echoLesson = 0;
    Score withEcho, withoutEcho;
    std::vector<fs::path> conds;
    for (const auto& e : fs::directory_iterator(corpus))
        if (e.is_directory())
            conds.push_back(e.path());
    // A directory is listed in no set order; sorting keeps the table's rows the same from run to
    // run.
    std::sort(conds.begin(), conds.end());
    for (const auto& dir : conds) {
        const std::string cond = dir.filename().string();
        order.push_back(cond);
        auto& fig = figures[cond];
        std::vector<fs::path> files;
        // The .truth files name the recordings, so the .ref.wav and .noecho.wav files beside them
        // are not scored as takes of their own.
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".truth")
                files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const auto& truthPath : files) {
            // The part before the first hyphen picks the strokes the listener may choose from; a
            // name without a hyphen is used whole.
            const std::string instrument = truthPath.stem().string();
            const fs::path wav = dir / (instrument + ".wav");
            const auto truth = readTruth(truthPath);
            std::vector<double> tt;
            for (const auto& t : truth)
                tt.push_back(t.time);
            const auto x = readWav(wav);
            (fs::exists(dir / (instrument + ".ref.wav")) ? echoAudioSeconds : audioSeconds) +=
                static_cast<double>(x.size()) / 48000.0;
            // A take of another maker's drums is named INSTRUMENT-SOURCE.
            const auto candidates = *StrokeSet::instrument(instrument.substr(0, instrument.find('-')));
            std::vector<float> ref;
            // A .ref.wav beside the take means that the lesson sounds in it. Such takes add to
            // their own time and audio totals, so the cost with a reference is reported
            // separately.
            const bool echo = fs::exists(dir / (instrument + ".ref.wav"));
            if (echo)
                ref = readWav(dir / (instrument + ".ref.wav"));
            const auto heard = listen(x, echo ? &ref : nullptr, candidates, echo ? echoSeconds : seconds);
            std::vector<double> found;
            for (const auto& h : heard)
                found.push_back(h.time);
            // No shift is applied, so a constant lateness of the listener uses up part of the 50
            // ms window; it is taken off only for the timing errors in the table.
            const auto m = match(tt, found, 0.0);
            fig.ours.add(tt.size(), found.size(), m.size());
            for (const auto& [i, j] : m) {
                const auto& h = heard[static_cast<std::size_t>(j)];
                // Kept with its sign, because the constant offset is later the median of these.
                fig.errors.push_back(h.time - tt[static_cast<std::size_t>(i)]);
                // Counted from the true onset, not from the time the listener reported for it.
                fig.delays.push_back(h.decidedAt - tt[static_cast<std::size_t>(i)]);
                fig.strokesMatched += 1;
                // Adds 1 or 0. A negative stroke index counts as wrong, and is tested first so
                // that it never reaches StrokeSet::name().
                fig.strokesRight +=
                    h.stroke >= 0 && StrokeSet::name(h.stroke) == truth[static_cast<std::size_t>(i)].stroke;
            }
            if (echo) {
                withEcho.add(tt.size(), found.size(), m.size());
                // The lesson's strokes that were reported although no learner's stroke was there.
                std::vector<char> used(found.size(), 0);
                // An onset already credited to the learner cannot also be blamed on the echo, even
                // when a lesson stroke falls within the same 50 ms.
                for (const auto& [i, j] : m)
                    used[static_cast<std::size_t>(j)] = 1;
                const auto lesson = readTruth(dir / (instrument + ".lesson"));
                for (const auto& l : lesson) {
                    echoLesson += 1;
                    // Takes the first unused onset in the window and marks it, so one false onset
                    // is charged to one lesson stroke at most.
                    for (std::size_t j = 0; j < found.size(); ++j)
                        if (!used[j] && std::abs(found[j] - l.time) <= kWindow) {
                            echoFalse += 1;
                            used[j] = 1;
                            break;
                        }
                }
                // Takes the time of the extra run below and is then dropped, which keeps that run
                // out of the cost figures.
                double unused = 0;
                // The .noecho.wav recording, heard without a reference, is scored against the same
                // truth and gives the F that the echo result is printed beside.
                const auto quiet = listen(readWav(dir / (instrument + ".noecho.wav")), nullptr, candidates, unused);
                std::vector<double> qf;
                for (const auto& h : quiet)
                    qf.push_back(h.time);
                withoutEcho.add(tt.size(), qf.size(), match(tt, qf, 0.0).size());
            }
            if (peer)
                for (const char* method : kAubioMethods) {
                    // The peer hears only the recording itself; in the echo conditions it gets no
                    // reference.
                    const auto a = aubio(wav, method);
                    fig.peer[method].add(tt.size(), a.size(), match(tt, a, 0.0).size());
                }
        }
    }

    // Timing errors after one constant offset: the median error over every condition.
    std::vector<double> all;
    for (const auto& [c, f] : figures)
        all.insert(all.end(), f.errors.begin(), f.errors.end());
    // With a median error of 4 ms, an onset reported 6 ms late counts as 2 ms off. Conditions with
    // more matched strokes weigh more in this.
    const double offset = percentile(all, 0.5);

    std::printf("| condition | ours F | best aubio F (method) |");
    std::printf(
        " timing error median / p95 (ms) | decided after onset p95 (ms) | stroke accuracy "
        "|\n|---|---|---|---|---|---|\n");
    double oursMean = 0;
    std::map<std::string, double> peerMean;
    for (const auto& cond : order) {
        const auto& f = figures[cond];
        std::vector<double> abs;
        for (double e : f.errors)
            abs.push_back(std::abs(e - offset));
        std::string bestName = "-";
        // Starts below any F, so that a method scoring 0 is still named. With --no-peer it stays
        // at -1, and the row prints 0.000 with a dash.
        double best = -1;
        for (const auto& [name, s] : f.peer) {
            peerMean[name] += s.f() / static_cast<double>(order.size());
            if (s.f() > best) {
                best = s.f();
                bestName = name;
            }
        }
        // Each condition weighs the same in the mean, however many strokes it holds.
        oursMean += f.ours.f() / static_cast<double>(order.size());
        std::printf("| %s | %.3f | %.3f (%s) | %.1f / %.1f | %.1f | %.3f |\n", cond.c_str(), f.ours.f(),
            std::max(best, 0.0), bestName.c_str(), 1000 * percentile(abs, 0.5), 1000 * percentile(abs, 0.95),
            1000 * percentile(f.delays, 0.95), f.strokesMatched > 0 ? f.strokesRight / f.strokesMatched : 0.0);
    }
    std::printf("\nmean F over the conditions: ours %.3f", oursMean);
    std::string bestPeer = "-";
    // Without peer scores this stays 0, so the difference printed below is then our own mean.
    double bestPeerF = 0;
    for (const auto& [name, m] : peerMean) {
        std::printf(", aubio %s %.3f", name.c_str(), m);
        if (m > bestPeerF) {
            bestPeerF = m;
            bestPeer = name;
        }
    }
    std::printf("\nbest aubio method by mean: %s %.3f; ours minus it: %+.3f\n", bestPeer.c_str(), bestPeerF,
        oursMean - bestPeerF);
    std::printf("constant offset of our onsets: %.1f ms\n", 1000 * offset);
    if (echoLesson > 0)
        std::printf(
            "echo: %.1f %% of the lesson's %d strokes reported as the learner's; learner F %.3f with echo, %.3f "
            "without\n",
            100 * echoFalse / echoLesson, static_cast<int>(echoLesson), withEcho.f(), withoutEcho.f());
    // The lower bound avoids a division by zero when all takes have a reference and audioSeconds
    // is 0.
    std::printf("cost: %.1f s of audio heard in %.2f s: %.3f %% of one core", audioSeconds, seconds,
        100 * seconds / std::max(audioSeconds, 1e-9));
    if (echoAudioSeconds > 0)
        std::printf("; with the reference: %.1f s in %.2f s: %.3f %%", echoAudioSeconds, echoSeconds,
            100 * echoSeconds / echoAudioSeconds);
    std::printf("\n");
    judgeFigures();
    // Checked after everything is printed, so a failed run still shows all its figures. The first
    // condition under the limit, in sorted order, is the one named.
    for (const auto& cond : order)
        if (figures[cond].ours.f() < require) {
            std::printf("%s: F %.3f is under the required %.3f\n", cond.c_str(), figures[cond].ours.f(), require);
            return 1;
        }
    // A corpus without a single condition counts as a failure, so a test cannot pass on an empty
    // folder.
    return order.empty() ? 1 : 0;
}
