#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "assets/asset_catalogue.h"
#include "audio/audio.h"
#include "game/level_definition.h"
#include "game/level_services.h"
#include "services/stage.h"

// One running level of the catch game, built from its LevelDefinition the
// moment it is created: it starts its song, schedules every note of its
// chart on one-shot timers counted from its creation, and on every display
// frame moves its notes, catches them with the catcher that follows the
// pointer, counts misses at the miss line, and wins or loses. The level is
// a display container: everything it shows is stacked in the order shown.
// It owns its pictures, its sounds (under its own audio owner id) and its
// timers (under itself as owner), so that it can be ended as a whole.
//
// The members the game's rules name (score, speed, objects, catcher,
// miscatcher, scoreDisplay, Lagu) are public for reading; only the level
// itself changes them.
class CatchLevel : public Container {
public:
    // Where a level stands; Finished is a spent chart with neither a win nor a loss.
    enum class State { Playing, Won, Lost, Finished };

    // One note on screen: its picture (which carries the lane's typestr),
    // the index of its chart entry and its lane.
    struct Note {
        std::shared_ptr<Picture> picture;
        int n = 0;
        int lane = 0;
    };

    // ---- engine constants, the same in every level ----
    static constexpr int hitScore = 100;                               // points per caught note
    static constexpr double kNoteStartY = 0;                           // notes appear at the top
    static constexpr Rect kMissLine{0.6, 473, 796.35, 8};              // the misCatcher picture, placed and scaled
    static constexpr Rect kScoreTextBox{659, 68, 84, 40};              // the score text's box
    static constexpr Rect kOverlayRect{210.25, 35.4, 420.15, 397.95};  // the win and lose pictures
    static constexpr const char* kScoreTextName = "score";             // the score text's name in the stack
    static constexpr double kFeedbackLastsMs = 1000;                   // the longest a catch's or miss's look lasts
    // Whether the level's picture still changes by itself: it plays, or a catch's or miss's look still fades.
    bool moving(double nowMs) const;

    // Creates and starts the level at the app clock's current time.
    CatchLevel(const LevelDefinition& definition, LevelServices services);
    // Cancels the level's pending timers.
    ~CatchLevel();
    CatchLevel(const CatchLevel&) = delete;
    CatchLevel& operator=(const CatchLevel&) = delete;

    // Starts the one-shot timer of one chart entry; when it fires, newObject runs for its lane.
    void setNextObject(const ChartEntry& entry);
    // Makes a note of that lane appear at the top of the lane.
    void newObject(int lane);
    // The per-frame pass: move, catch, win, miss, lose, catcher follow.
    void moveObjects();
    // Ends the level for good: cancels its timers and stops its own sounds.
    void stop();

    // The record the level was built from.
    const LevelDefinition& definition() const { return def_; }
    // Playing, Won, Lost or Finished.
    State state() const;
    // The win or lose picture if one is shown, else nullptr.
    const Picture* overlay() const;
    // The audio owner id of the level's song and strokes.
    Audio::Owner soundOwner() const { return soundOwner_; }
    // Number of notes spawned so far.
    int spawned() const { return spawned_; }
    // App clock time of the level's creation; chart delays count from it.
    double createdMs() const { return createdMs_; }

    // What the level has seen of the learner's play, for its drawn feedback
    // only: nothing in the level's rules reads it.
    struct Moment {
        double atMs = 0;  // app clock time
        double x = 0;     // stage x of the catch's or the miss's centre
    };
    struct Feedback {
        int catches = 0, misses = 0;
        std::optional<Moment> lastCatch, lastMiss;
    };
    // The record of catches and misses so far.
    const Feedback& feedback() const { return feedback_; }
    // Notes still to come or still falling (a spent chart with no note left: 0).
    int notesLeft() const { return int(def_.chart.size()) - spawned_ + int(objects.size()); }

    // ---- the running level ----
    int score = 0;
    double speed;
    std::vector<Note> objects;  // oldest first, newest last
    std::shared_ptr<Picture> catcher;
    std::shared_ptr<Picture> miscatcher;
    std::shared_ptr<TextBox> scoreDisplay;
    std::optional<SoundInstance> Lagu;

private:
    // The hit sound of the lane whose tag the note carries.
    const SoundInstance& hitSoundFor(const Picture& note) const;
    void catchNote(std::size_t i);
    void missNote(std::size_t j);
    void showScore();
    // The win and lose clean-ups: place the overlay, stop every sound,
    // raise the score text and the overlay, clear the notes.
    void cleanUp(const std::shared_ptr<Picture>& overlay);

    const LevelDefinition def_;
    const LevelServices svc_;
    const Audio::Owner soundOwner_;
    const double createdMs_;
    std::shared_ptr<Picture> lose_;
    std::shared_ptr<Picture> win_;
    std::vector<SoundInstance> hitSounds_;  // one per lane
    int spawned_ = 0;
    State state_ = State::Playing;
    Feedback feedback_;
};
