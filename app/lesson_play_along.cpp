/*
 * Turns a lesson's notes into timed passes and a mono reference sound, runs a microphone session
 * over them, and converts its judgements into passes ready for display. start() clears the
 * previous run, parses, builds the reference and opens the session; frame() then drives that
 * session with the lesson's position, tallies the hints heard and rebuilds the results. Failures
 * go through refuse(), which also begins with stop(), so an error message exists only while there
 * is no session. lessonPasses_ and heardWith_ run in parallel, one entry per pass at the same
 * index.
 */
#include "app/lesson_play_along.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "audio/listen/stroke_set.h"

namespace {

PlayAlongService::Hint hintOf(Listener::Hint h)
{
    switch (h) {
    case Listener::Hint::TooQuiet:
        return PlayAlongService::Hint::TooQuiet;
    case Listener::Hint::Clipped:
        return PlayAlongService::Hint::Clipped;
    case Listener::Hint::Noisy:
        return PlayAlongService::Hint::Noisy;
    case Listener::Hint::None:
        break;
    }
    return PlayAlongService::Hint::None;
}

// The lesson's sound from its notes and the strokes' samples, mono; nullptr where the samples are not here.
std::unique_ptr<LessonReference> referenceOf(std::string_view notes, const AssetCatalogue* sounds)
{
    if (!sounds)
        return nullptr;
    // One slot per stroke, indexed by k; a stroke without a sound keeps an empty slot so the later
    // ones stay at their own index.
    std::vector<std::vector<float>> strokes(StrokeSet::kCount);
    bool any = false;
    for (int k = 0; k < StrokeSet::kCount; ++k) {
        const std::string_view name = StrokeSet::name(k);
        if (!sounds->hasSound(name))
            continue;
        const SoundData& data = sounds->newSound(name).data();
        const auto samples = data.samples();
        const auto channels = static_cast<std::size_t>(std::max(data.channels, 1));
        auto& mono = strokes[static_cast<std::size_t>(k)];
        // Whole sample frames only: 7 samples in 2 channels give 3 mono samples, and the odd one
        // is dropped.
        mono.resize(samples.size() / channels);
        for (std::size_t i = 0; i < mono.size(); ++i) {
            float sum = 0;
            for (std::size_t c = 0; c < channels; ++c)
                sum += data.sample(i * channels + c);
            mono[i] = sum / static_cast<float>(channels);
        }
        any = any || !mono.empty();
    }
    if (!any)
        return nullptr;
    return std::make_unique<LessonReference>(LessonReference::sounds(notes), std::move(strokes), SoundData::kRate);
}

}  // namespace

PlayAlongService::Hint LessonPlayAlong::Heard::mostly() const
{
    // Starts at 1 because slot 0 counts None. Of 5 frames, 3 with a hint are enough (6 >= 5) and 2
    // are not (4 < 5); on a tie the lower hint wins. Without the frames check, a pass never played
    // would match at 0 >= 0.
    for (int h = 1; h < 4; ++h)
        if (frames > 0 && 2 * hints[h] >= frames)
            return static_cast<Hint>(h);
    return Hint::None;
}

LessonPlayAlong::LessonPlayAlong(Microphone* mic, const AssetCatalogue* sounds) : mic_(mic), sounds_(sounds) {}

LessonPlayAlong::~LessonPlayAlong() { stop(); }

void LessonPlayAlong::setMicrophone(Microphone* mic)
{
    // The session was built on the old microphone, so it ends before the pointer changes.
    stop();
    mic_ = mic;
}

void LessonPlayAlong::refuse(std::string why)
{
    // Comes first because stop() clears unavailable_, which is set below. It also destroys the
    // session, whose own message may be the reason given; why is taken by value and outlives it.
    stop();
    // A few words: what a device says after its first colon is for a log, not for the learner.
    why = why.substr(0, why.find(':'));
    // Also catches a reason that starts with a colon, and ensures why[0] exists below.
    if (why.empty())
        why = "No microphone";
    why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
    unavailable_ = std::move(why);
    lastState_ = State::Unavailable;
    ++serial_;
}

void LessonPlayAlong::start(std::string_view instrument, std::optional<std::string_view> notes)
{
    stop();
    if (!notes)
        return refuse("No notes for this lesson");
    const auto candidates = StrokeSet::instrument(instrument);
    if (!candidates)
        return refuse("No strokes for this lesson");
    try {
        lessonPasses_ = LessonPasses::parse(*notes);
        reference_ = referenceOf(*notes, sounds_);
    } catch (const std::runtime_error&) {
        return refuse("This lesson's notes cannot be read");
    }
    if (!mic_)
        return refuse("No microphone");
    session_ = std::make_unique<PlayAlongSession>(*mic_);
    if (!session_->start(lessonPasses_, *candidates, 0.0, reference_.get()))
        return refuse(session_->unavailable());
    lesson_ = std::string(instrument);
    heardWith_.assign(lessonPasses_.size(), Heard{});
    lastState_ = state();
    ++serial_;
}

void LessonPlayAlong::frame(double positionS, bool asMade)
{
    if (!session_)
        return;
    session_->frame(positionS, asMade);
    if (!session_->on())
        return refuse(session_->unavailable());  // the learner said no
    const State now = state();
    const Hint heard = hint();
    bool changed = now != lastState_ || heard != lastHint_;
    lastState_ = now;
    lastHint_ = heard;
    for (std::size_t i = 0; i < lessonPasses_.size(); ++i) {
        const auto& p = lessonPasses_[i];
        // Seeking back before a pass clears its tally; a position past its end leaves the tally as
        // it was.
        if (positionS < p.start) {
            heardWith_[i] = Heard{};  // before the pass (again): it is heard afresh
        } else if (positionS <= p.end) {
            ++heardWith_[i].frames;
            ++heardWith_[i].hints[static_cast<int>(heard)];
        }
    }
    const PlayAlong* along = session_->playAlong();
    if (!along)
        return;
    std::vector<Pass> passes;
    passes.reserve(along->judged().size());
    for (const auto& j : along->judged()) {
        Pass p;
        p.startS = j.pass.start;
        p.endS = j.pass.end;
        const auto& s = j.result.summary;
        p.notes = s.notes;
        p.onTime = s.onTime;
        p.missed = s.missed;
        p.wrongStroke = s.wrongStroke;
        p.meanOffsetMs = s.meanOffset * 1000.0;
        p.spreadMs = s.spread * 1000.0;
        // Finds the pass's tally by its exactly equal start time.
        for (std::size_t i = 0; i < lessonPasses_.size(); ++i)
            if (lessonPasses_[i].start == j.pass.start)
                p.heardWith = heardWith_[i].mostly();
        for (const auto& m : j.result.marks)
            p.marks.push_back({m.expected, m.missed, m.offset * 1000.0, m.rightStroke});
        passes.push_back(std::move(p));
    }
    // The list is rebuilt on each call, so comparing it keeps serial_ still while the results are
    // the same.
    if (passes != passes_) {
        passes_ = std::move(passes);
        changed = true;
    }
    if (changed)
        ++serial_;
}

void LessonPlayAlong::stop()
{
    // Read before the clearing below, so stopping again when already off leaves serial_ alone.
    const bool wasOff = !session_ && unavailable_.empty() && passes_.empty();
    if (session_)
        session_->stop();
    // The session goes before the reference, since it was started with a raw pointer to it.
    session_.reset();
    reference_.reset();
    lesson_.clear();
    unavailable_.clear();
    lessonPasses_.clear();
    heardWith_.clear();
    passes_.clear();
    lastState_ = State::Off;
    lastHint_ = Hint::None;
    if (!wasOff)
        ++serial_;
}

PlayAlongService::State LessonPlayAlong::state() const
{
    if (session_)
        return session_->waiting() ? State::Waiting : State::On;
    return unavailable_.empty() ? State::Off : State::Unavailable;
}

PlayAlongService::Hint LessonPlayAlong::hint() const
{
    const PlayAlong* along = playAlong();
    return along && !session_->waiting() ? hintOf(along->listener().hint()) : Hint::None;
}
