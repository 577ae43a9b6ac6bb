#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/asset_catalogue.h"
#include "audio/listen/lesson_passes.h"
#include "audio/listen/lesson_reference.h"
#include "audio/listen/play_along_session.h"
#include "platform/microphone.h"
#include "video/play_along_service.h"

// Playing along with a lesson as the app does it: the lesson's notes file
// read into its passes, the lesson's instrument's strokes as the
// candidates, and a PlayAlongSession over the microphone the front end
// handed the app (none: every start says there is no microphone). The
// session's stamps are the capture's own times on the lesson's clock, so
// the delay is taken as known (none): what is left is the learner's own
// lean, which is what the marks show. Each pass also keeps the hint heard
// while it played, so that a pass heard too quietly, clipped or under noise
// shows the hint rather than marks that mean little.
//
// The lesson's sound plays through the video player, out of the speaker
// and back into the microphone; what it plays is the lesson's plan (the
// notes file's sounds) laid from the pads' own stroke samples, which goes
// to the session as the reference the listener tells the echo from the
// learner by. Without samples (a platform that holds them itself) or while
// the lesson does not play as made (paused, muted, at another speed), it
// listens without.
class LessonPlayAlong : public PlayAlongService {
public:
    // Listens with mic (not owned; nullptr: none), the lesson's sound laid from sounds' strokes (nullptr: none).
    LessonPlayAlong(Microphone* mic, const AssetCatalogue* sounds);
    ~LessonPlayAlong() override;
    // Hands another microphone (nullptr: none); stops what listened.
    void setMicrophone(Microphone* mic);

    void start(std::string_view instrument, std::optional<std::string_view> notes) override;
    void frame(double positionS, bool asMade) override;
    void stop() override;
    State state() const override;
    const std::string& unavailable() const override { return unavailable_; }
    Hint hint() const override;
    const std::vector<Pass>& passes() const override { return passes_; }
    long serial() const override { return serial_; }

    // The lesson listened along (its instrument), "" while off.
    const std::string& lesson() const { return lesson_; }
    // The lesson's sound the listener is given (nullptr while off, or when it is not known).
    const LessonReference* reference() const { return reference_.get(); }
    // The session's judge (nullptr while off or waiting on no session).
    const PlayAlong* playAlong() const { return session_ ? session_->playAlong() : nullptr; }

private:
    // Says why it cannot listen, and stays off.
    void refuse(std::string why);

    Microphone* mic_;
    const AssetCatalogue* sounds_;
    std::unique_ptr<LessonReference> reference_;
    std::unique_ptr<PlayAlongSession> session_;
    std::string lesson_, unavailable_;
    std::vector<LessonPasses::Pass> lessonPasses_;
    // Per pass of the lesson: the display frames it played for, and how many of them heard each hint.
    struct Heard {
        int frames = 0;
        int hints[4] = {0, 0, 0, 0};
        // The hint that held for at least half the pass, if any.
        Hint mostly() const;
    };
    std::vector<Heard> heardWith_;
    std::vector<Pass> passes_;
    State lastState_ = State::Off;
    Hint lastHint_ = Hint::None;
    long serial_ = 0;
};
