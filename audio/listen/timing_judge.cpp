#include "audio/listen/timing_judge.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The learner's own lead or lag that a known latency leaves to be found.
constexpr double kLearnerReach = 0.150;
// The steepest tempo drift that is fitted: 8 % faster or slower.
constexpr double kSteepestDrift = 0.08;
// The reach around the fitted line is never narrower than this.
constexpr double kNarrowestReach = 0.035;
// How much a delay at the far end of the search counts against it, in notes lined up.
constexpr double kShorterFirst = 0.6;

struct Line {
    double offset = 0, slope = 0, t0 = 0;
    double at(double t) const { return offset + slope * (t - t0); }
};

// How well an offset lines the onsets up with the notes: each note scores by its nearest onset's closeness.
double lineScore(std::span<const TimingJudge::Note> notes, std::span<const TimingJudge::Onset> onsets, const Line& line)
{
    double score = 0;
    std::size_t j = 0;
    for (const auto& n : notes) {
        const double want = n.time + line.at(n.time);
        while (j + 1 < onsets.size() && onsets[j + 1].time <= want)
            ++j;
        double nearest = std::numeric_limits<double>::infinity();
        for (std::size_t k = j; k < std::min(onsets.size(), j + 2); ++k)
            nearest = std::min(nearest, std::abs(onsets[k].time - want));
        if (nearest < TimingJudge::kTolerance)
            score += 1.0 - nearest / TimingJudge::kTolerance;
    }
    return score;
}

// One-to-one matching in order around the line: the fewest missed notes, then the closest.
std::vector<int> matchInOrder(std::span<const TimingJudge::Note> notes, std::span<const TimingJudge::Onset> onsets,
    const Line& line, double tolerance = TimingJudge::kTolerance)
{
    const std::size_t n = notes.size(), m = onsets.size();
    constexpr double kMiss = 1.0, kExtra = 0.05;
    std::vector<double> cost((n + 1) * (m + 1), 0.0);
    std::vector<char> step((n + 1) * (m + 1), 0);  // 1: note missed, 2: onset extra, 3: matched
    auto at = [m](std::size_t i, std::size_t j) { return i * (m + 1) + j; };
    for (std::size_t i = 1; i <= n; ++i) {
        cost[at(i, 0)] = static_cast<double>(i) * kMiss;
        step[at(i, 0)] = 1;
    }
    for (std::size_t j = 1; j <= m; ++j) {
        cost[at(0, j)] = static_cast<double>(j) * kExtra;
        step[at(0, j)] = 2;
    }
    for (std::size_t i = 1; i <= n; ++i) {
        for (std::size_t j = 1; j <= m; ++j) {
            double best = cost[at(i - 1, j)] + kMiss;
            char how = 1;
            if (cost[at(i, j - 1)] + kExtra < best) {
                best = cost[at(i, j - 1)] + kExtra;
                how = 2;
            }
            const double e = std::abs(onsets[j - 1].time - notes[i - 1].time - line.at(notes[i - 1].time));
            if (e < tolerance) {
                const double c = cost[at(i - 1, j - 1)] + 0.9 * e / tolerance;
                if (c < best) {
                    best = c;
                    how = 3;
                }
            }
            cost[at(i, j)] = best;
            step[at(i, j)] = how;
        }
    }
    std::vector<int> match(n, -1);
    std::size_t i = n, j = m;
    while (i > 0 || j > 0) {
        const char how = step[at(i, j)];
        if (how == 3) {
            match[i - 1] = static_cast<int>(j - 1);
            --i;
            --j;
        } else if (how == 1) {
            --i;
        } else {
            --j;
        }
    }
    return match;
}

// A straight line through the matched residuals (least squares), its slope held to the steepest drift.
Line fitLine(std::span<const TimingJudge::Note> notes, std::span<const TimingJudge::Onset> onsets,
    const std::vector<int>& match, double t0, double fallback)
{
    double sw = 0, st = 0, sr = 0;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (match[i] < 0)
            continue;
        sw += 1;
        st += notes[i].time - t0;
        sr += onsets[static_cast<std::size_t>(match[i])].time - notes[i].time;
    }
    Line line{fallback, 0, t0};
    if (sw < 1)
        return line;
    const double mt = st / sw, mr = sr / sw;
    double stt = 0, str = 0;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (match[i] < 0)
            continue;
        const double dt = notes[i].time - t0 - mt;
        stt += dt * dt;
        str += dt * (onsets[static_cast<std::size_t>(match[i])].time - notes[i].time - mr);
    }
    line.slope = (sw >= 4 && stt > 0) ? std::clamp(str / stt, -kSteepestDrift, kSteepestDrift) : 0.0;
    line.offset = mr - line.slope * mt;
    return line;
}

}  // namespace

TimingJudge::Pass TimingJudge::judge(std::span<const Note> notes, std::span<const Onset> onsets,
    std::optional<double> latency)
{
    Pass pass;
    pass.marks.resize(notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i)
        pass.marks[i].expected = notes[i].time;
    pass.summary.notes = static_cast<int>(notes.size());
    pass.summary.missed = static_cast<int>(notes.size());
    if (notes.empty())
        return pass;
    const double t0 = notes.front().time;

    // The constant offset: every note-to-onset distance in reach is a candidate; the best lines up most.
    const double lo = latency ? *latency - kLearnerReach : -kLearnerReach;
    const double hi = latency ? *latency + kLearnerReach : kLongestDelay + kLearnerReach;
    Line line{latency.value_or(0.0), 0, t0};
    double bestScore = -1;
    for (const auto& n : notes) {
        for (const auto& o : onsets) {
            const double d = o.time - n.time;
            if (d < lo || d > hi)
                continue;
            const Line candidate{d, 0, t0};
            // A steady pattern lines up as well a step later, less the first note: of two such, the shorter delay.
            const double s = lineScore(notes, onsets, candidate) - kShorterFirst * (d - lo) / (hi - lo);
            if (s > bestScore + 1e-9) {
                bestScore = s;
                line = candidate;
            }
        }
    }
    // Then the drift, refitted on the matches twice.
    std::vector<int> match = matchInOrder(notes, onsets, line);
    for (int round = 0; round < 2; ++round) {
        line = fitLine(notes, onsets, match, t0, line.offset);
        match = matchInOrder(notes, onsets, line);
    }
    // Last, the reach narrowed to the learner's own steadiness (three robust deviations of the matches):
    // a stray stroke far off the line is not taken for a note that was missed.
    std::vector<double> residuals;
    for (std::size_t i = 0; i < notes.size(); ++i)
        if (match[i] >= 0)
            residuals.push_back(
                std::abs(onsets[static_cast<std::size_t>(match[i])].time - notes[i].time - line.at(notes[i].time)));
    if (residuals.size() >= 4) {
        std::nth_element(residuals.begin(), residuals.begin() + static_cast<long>(residuals.size() / 2),
            residuals.end());
        const double sigma = 1.4826 * residuals[residuals.size() / 2];
        match = matchInOrder(notes, onsets, line, std::clamp(3.5 * sigma, kNarrowestReach, kTolerance));
    }
    // Unknown, the delay is where the line starts: the learner drifts from there within the pass.
    const double taken = latency ? *latency : line.at(notes.front().time);

    double sum = 0, sumSq = 0;
    int matched = 0;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (match[i] < 0)
            continue;
        auto& mark = pass.marks[i];
        const auto& o = onsets[static_cast<std::size_t>(match[i])];
        mark.missed = false;
        mark.offset = o.time - notes[i].time - taken;
        mark.heardStroke = o.stroke;
        mark.rightStroke = notes[i].stroke < 0 || notes[i].stroke == o.stroke;
        ++matched;
        sum += mark.offset;
        sumSq += mark.offset * mark.offset;
        if (std::abs(mark.offset) <= kOnTime)
            ++pass.summary.onTime;
        if (!mark.rightStroke)
            ++pass.summary.wrongStroke;
    }
    pass.summary.missed = pass.summary.notes - matched;
    pass.summary.latency = taken;
    pass.summary.drift = line.slope;
    if (matched > 0) {
        pass.summary.meanOffset = sum / matched;
        pass.summary.spread =
            std::sqrt(std::max(0.0, sumSq / matched - pass.summary.meanOffset * pass.summary.meanOffset));
    }
    return pass;
}
