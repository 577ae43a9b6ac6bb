#include "game/catch_level.h"

#include <string>

CatchLevel::CatchLevel(const LevelDefinition& definition, LevelServices services)
    : speed(definition.speed),
      def_(definition),
      svc_(std::move(services)),
      soundOwner_(svc_.audio.newOwner()),
      createdMs_(svc_.clock.nowMs())
{
    const AssetCatalogue& assets = svc_.assets;
    // 1. The catcher at its start.
    catcher = assets.newPicture("Catcher");
    catcher->setPosition(def_.catcherX, def_.catcherY);
    // 2. The lose and win pictures, not shown.
    lose_ = assets.newPicture("Kalah");
    win_ = assets.newPicture("Menang");
    // 3. The miss line, placed and scaled.
    miscatcher = assets.newPicture("misCatcher");
    miscatcher->setPosition(kMissLine.x, kMissLine.y);
    miscatcher->setWidth(kMissLine.w);
    miscatcher->setHeight(kMissLine.h);
    // 4. One hit sound per lane.
    for (const Lane& lane : def_.lanes)
        hitSounds_.push_back(assets.newSound(lane.hitSound));
    // 5. The song, started once.
    Lagu = assets.newSound(def_.song);
    Lagu->play(soundOwner_);
    // 6. The score text, not shown.
    scoreDisplay = std::make_shared<TextBox>(kScoreTextName, kScoreTextBox, def_.scoreTextSize, true);
    scoreDisplay->setText(std::to_string(score));
    // 7. The catcher, then the miss line above it.
    raise(catcher);
    raise(miscatcher);
    // 8. Every note's timer, all counted from now.
    for (const ChartEntry& entry : def_.chart)
        setNextObject(entry);
    // 9. The per-frame pass is run by the game on every display frame.
}

CatchLevel::~CatchLevel() { svc_.scheduler.cancelOwner(this); }

void CatchLevel::setNextObject(const ChartEntry& entry)
{
    const int lane = entry.lane;
    svc_.scheduler.schedule(
        createdMs_ + entry.delayMs, [this, lane] { newObject(lane); }, this);
}

void CatchLevel::newObject(int lane)
{
    const Lane& l = def_.lanes.at(std::size_t(lane));
    auto note = svc_.assets.newPicture(l.symbol);
    note->setTypestr(std::string(l.typestr));
    note->setPosition(l.x, kNoteStartY);
    raise(note);
    objects.push_back({note, spawned_, lane});
    ++spawned_;
}

// ---- [SECTION] The per-frame pass ----------------------------------------

void CatchLevel::moveObjects()
{
    // Indices are taken against the list as it is at that moment: notes
    // may be removed under both loops, and once the next index lies at or
    // beyond the end of the shrunken list the whole pass ends.
    for (long i = long(objects.size()) - 1; i >= 0; --i) {
        if (i >= long(objects.size()))
            return;
        Picture& note = *objects[std::size_t(i)].picture;
        note.setPosition(note.x(), note.y() + speed);
        if (note.bounds().overlaps(catcher->bounds()))
            catchNote(std::size_t(i));
        if (score == def_.winScore)
            cleanUp(win_);
        for (long j = long(objects.size()) - 1; j >= 0; --j) {
            if (j >= long(objects.size()))
                return;
            if (objects[std::size_t(j)].picture->bounds().overlaps(miscatcher->bounds()))
                missNote(std::size_t(j));
            if (score < 0)
                cleanUp(lose_);
        }
        catcher->setPosition(svc_.readPointerX(), def_.catcherY);
    }
}

bool CatchLevel::moving(double nowMs) const
{
    if (state() == State::Playing)
        return true;
    for (const auto& m : {feedback_.lastCatch, feedback_.lastMiss})
        if (m && nowMs - m->atMs < kFeedbackLastsMs)
            return true;
    return false;
}

const SoundInstance& CatchLevel::hitSoundFor(const Picture& note) const
{
    for (std::size_t k = 0; k < def_.lanes.size(); ++k)
        if (def_.lanes[k].typestr == note.typestr())
            return hitSounds_[k];
    return hitSounds_.front();  // unreachable: every note carries one of its level's tags
}

void CatchLevel::catchNote(std::size_t i)
{
    score += hitScore;
    ++feedback_.catches;
    feedback_.lastCatch = Moment{svc_.clock.nowMs(), catcher->x() + catcher->width() / 2};
    hitSoundFor(*objects[i].picture).play(soundOwner_);
    showScore();
    remove(objects[i].picture.get());
    objects.erase(objects.begin() + long(i));
}

void CatchLevel::missNote(std::size_t j)
{
    score -= def_.missPenalty;
    const Picture& note = *objects[j].picture;
    ++feedback_.misses;
    feedback_.lastMiss = Moment{svc_.clock.nowMs(), note.x() + note.width() / 2};
    showScore();
    remove(objects[j].picture.get());
    objects.erase(objects.begin() + long(j));
}

void CatchLevel::showScore()
{
    scoreDisplay->setText(std::to_string(score));
    raise(scoreDisplay);
}

void CatchLevel::cleanUp(const std::shared_ptr<Picture>& overlay)
{
    state_ = overlay == win_ ? State::Won : State::Lost;
    overlay->setPosition(kOverlayRect.x, kOverlayRect.y);
    overlay->setWidth(kOverlayRect.w);
    overlay->setHeight(kOverlayRect.h);
    // Every sound of the app, not only the level's own.
    svc_.audio.stopAll();
    showScore();
    raise(overlay);
    while (!objects.empty()) {
        remove(objects.back().picture.get());
        objects.pop_back();
    }
}

// ---- [SECTION] State -----------------------------------------------------

void CatchLevel::stop()
{
    svc_.scheduler.cancelOwner(this);
    svc_.audio.stopOwner(soundOwner_);
}

CatchLevel::State CatchLevel::state() const
{
    if (state_ == State::Playing && spawned_ == int(def_.chart.size()) && objects.empty())
        return State::Finished;
    return state_;
}

const Picture* CatchLevel::overlay() const
{
    if (shows(win_.get()))
        return win_.get();
    if (shows(lose_.get()))
        return lose_.get();
    return nullptr;
}
