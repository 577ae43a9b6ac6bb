#include "sim/mic_feed.h"

#include <algorithm>
#include <stdexcept>

#include "assets/wav_file.h"
#include "audio/listen/lesson_passes.h"
#include "audio/listen/stroke_set.h"

namespace {
constexpr double kRate = 48000.0;
constexpr std::size_t kBlock = 128;

std::string stem(const std::string& file)
{
    const auto dot = file.rfind('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}
}  // namespace

MicFeed::MicFeed(const std::string& path, const VideoPlayers& players, double nowMs)
    : players_(players), startMs_(nowMs), lastMs_(nowMs)
{
    const PlayerSettings* current = players.current();
    if (!current)
        throw std::runtime_error("no lesson is shown");
    lesson_ = stem(std::string(current->video));
    const auto strokes = StrokeSet::instrument(lesson_);
    if (!strokes)
        throw std::runtime_error("the lesson " + lesson_ + " has no instrument's strokes");
    const SideFile notes = players.backend().sideFile(players.videoDir() + "/" + lesson_ + ".notes");
    if (notes.state != SideFile::State::Read)
        throw std::runtime_error("the lesson " + lesson_ + " has no notes file");
    auto passes = LessonPasses::parse(notes.text);
    const WavData wav = WavFile::readFile(path);  // names the file in what it throws
    const auto mixed = WavFile::toFloat(wav.samples);
    samples_.resize(wav.frames());
    for (std::size_t f = 0; f < samples_.size(); ++f) {
        float sum = 0;
        for (int c = 0; c < wav.channels; ++c)
            sum += mixed[f * static_cast<std::size_t>(wav.channels) + static_cast<std::size_t>(c)];
        samples_[f] = sum / static_cast<float>(wav.channels);
    }
    playAlong_ = std::make_unique<PlayAlong>(std::move(passes), *strokes, kRate, 0.0);
    lastPositionS_ = players.backend().status().positionS;
}

void MicFeed::catchUp(double nowMs)
{
    const double positionS = players_.backend().status().positionS;
    const auto due = std::min(samples_.size(), static_cast<std::size_t>((nowMs - startMs_) / 1000.0 * kRate));
    const std::span<const float> all(samples_);
    while (fed_ + kBlock <= due || (fed_ < due && due == samples_.size())) {
        const std::size_t n = std::min(kBlock, due - fed_);
        // The lesson's time at the block's first frame, between the last step's position and this one's.
        const double atMs = startMs_ + static_cast<double>(fed_) / kRate * 1000.0;
        // A block that began before the last step (it was not whole then) is stamped back from that step's position.
        const double span = nowMs - lastMs_;
        const double share = span > 0 ? std::clamp((atMs - lastMs_) / span, 0.0, 1.0) : 1.0;
        const double before = std::max(0.0, lastMs_ - atMs) / 1000.0;
        playAlong_->hear(all.subspan(fed_, n), lastPositionS_ + share * (positionS - lastPositionS_) - before);
        fed_ += n;
    }
    lastMs_ = nowMs;
    lastPositionS_ = positionS;
    playAlong_->update(positionS);
}
