/*
 * Turns the running levels, the shown video and the play along into JSON without changing them.
 * Objects are built key by key, and ordered_json writes keys in the order they were first
 * assigned, so moving an assignment changes the protocol. A missing overlay, error or whole view
 * is written as null rather than left out.
 */
#include "sim/protocol_json.h"

#include "audio/listen/stroke_set.h"

#include <string>

namespace {

using nlohmann::ordered_json;

const char* stateName(CatchLevel::State s)
{
    // Without a default, a compiler can warn about a state that has no name here; the return after
    // the switch serves only values outside the enum.
    switch (s) {
    case CatchLevel::State::Playing:
        return "Playing";
    case CatchLevel::State::Won:
        return "Won";
    case CatchLevel::State::Lost:
        return "Lost";
    case CatchLevel::State::Finished:
        return "Finished";
    }
    return "Playing";
}

ordered_json box(const Picture& p)
{
    ordered_json j;
    j["x"] = p.x();
    j["y"] = p.y();
    j["w"] = p.width();
    j["h"] = p.height();
    return j;
}

}  // namespace

ordered_json levelsJson(const Game& game, const Scheduler& scheduler)
{
    ordered_json out = ordered_json::array();
    for (const auto& level : game.levels()) {
        const LevelDefinition& def = level->definition();
        ordered_json j;
        j["id"] = std::string(def.id);
        j["state"] = stateName(level->state());
        j["score"] = level->score;
        j["winScore"] = def.winScore;
        j["catcher"] = box(*level->catcher);
        ordered_json notes = ordered_json::array();
        for (const auto& note : level->objects) {
            ordered_json jn;
            jn["n"] = note.n;
            jn["lane"] = note.lane;
            jn["typestr"] = note.picture->typestr();
            jn["symbol"] = note.picture->asset();
            jn["x"] = note.picture->x();
            jn["y"] = note.picture->y();
            jn["w"] = note.picture->width();
            jn["h"] = note.picture->height();
            notes.push_back(jn);
        }
        j["notes"] = notes;
        j["scoreText"] = {{"shown", level->shows(level->scoreDisplay.get())}, {"text", level->scoreDisplay->text()},
            {"size", level->scoreDisplay->pointSize()}};
        const Picture* overlay = level->overlay();
        // Both arms of the conditional must have one type, so the null is wrapped as well.
        j["overlay"] = overlay ? ordered_json(overlay->asset()) : ordered_json(nullptr);
        // Owners are compared by address, so this counts the timers scheduled with this level's
        // own pointer as owner.
        j["timersPending"] = scheduler.pendingFor(level.get());
        ordered_json stack = ordered_json::array();
        for (const auto& node : level->children())
            stack.push_back(node->stackName());
        j["stack"] = stack;
        out.push_back(j);
    }
    return out;
}

ordered_json videoJson(const VideoPlayers& players)
{
    const PlayerSettings* current = players.current();
    if (!current)
        return nullptr;
    const VideoStatus& s = players.backend().status();
    const ControlBar& bar = players.bar();
    const Rect a = bar.area();
    const std::string error = players.errorMessage();
    ordered_json j;
    j["screen"] = current->screen;
    j["file"] = current->video;
    j["setups"] = players.setups(current->screen);
    j["playing"] = bar.playing();
    j["paused"] = s.paused;
    j["ended"] = s.ended;
    j["positionS"] = s.positionS;
    j["durationS"] = s.durationS;
    j["buffering"] = s.buffering;
    j["volume"] = s.volume;
    j["muted"] = s.muted;
    j["captions"] = s.captionsVisible;
    j["barShown"] = bar.shown();
    j["fullScreen"] = bar.fullScreen();
    j["rect"] = {{"x", a.x}, {"y", a.y}, {"w", a.w}, {"h", a.h}};
    j["error"] = error.empty() ? ordered_json(nullptr) : ordered_json(error);
    return j;
}

ordered_json playAlongJson(const VideoPlayers& players, const LessonPlayAlong& service, const MicFeed& mic)
{
    // Both tables are indexed by an enum's numeric value, so their order must follow the enums'
    // declarations, and a value added there needs a name here.
    static const char* const hints[] = {"none", "tooQuiet", "clipped", "noisy"};
    static const char* const states[] = {"off", "waiting", "on", "unavailable"};
    const PlayerSettings* current = players.current();
    if (!current || service.state() == PlayAlongService::State::Off)
        return nullptr;
    std::string lesson(current->video);
    ordered_json j;
    // Cuts at the last dot: "a.b.mp4" gives "a.b". A name without a dot stays whole, because npos
    // as a length takes everything.
    j["lesson"] = lesson.substr(0, lesson.rfind('.'));
    j["state"] = states[static_cast<int>(service.state())];
    j["unavailable"] = service.unavailable().empty() ? ordered_json(nullptr) : ordered_json(service.unavailable());
    // 48 frames make a millisecond, so 24000 frames heard are written as 500.
    j["fedMs"] = static_cast<double>(mic.fed()) / 48.0;
    j["fileMs"] = static_cast<double>(mic.frames()) / 48.0;
    j["hint"] = hints[static_cast<int>(service.hint())];
    const PlayAlong* playAlong = service.playAlong();
    j["heard"] = playAlong ? playAlong->heard().size() : 0;
    j["passes"] = ordered_json::array();
    // Without a PlayAlong object the view ends here, with heard 0 and an empty passes array but
    // state and hint already filled in.
    if (!playAlong)
        return j;
    const PlayAlong& along = *playAlong;
    const auto& shown = service.passes();
    auto strokeName = [](int s) {
        // A negative stroke number stands for no stroke and must not reach the name lookup.
        return s < 0 ? ordered_json(nullptr) : ordered_json(std::string(StrokeSet::name(s)));
    };
    ordered_json passes = ordered_json::array();
    for (std::size_t k = 0; k < along.judged().size(); ++k) {
        const auto& judged = along.judged()[k];
        const auto& sum = judged.result.summary;
        ordered_json p;
        p["startS"] = judged.pass.start;
        p["endS"] = judged.pass.end;
        p["slow"] = judged.pass.slow;
        p["notes"] = sum.notes;
        p["onTime"] = sum.onTime;
        p["missed"] = sum.missed;
        p["wrongStroke"] = sum.wrongStroke;
        // Seconds become milliseconds: a mean offset of 0.012 is written as 12.
        p["meanOffsetMs"] = sum.meanOffset * 1000.0;
        p["spreadMs"] = sum.spread * 1000.0;
        p["latencyMs"] = sum.latency * 1000.0;
        p["driftMsPerS"] = sum.drift * 1000.0;
        ordered_json marks = ordered_json::array();
        for (std::size_t i = 0; i < judged.result.marks.size(); ++i) {
            const auto& m = judged.result.marks[i];
            ordered_json jm;
            jm["expectedS"] = m.expected;
            // Marks and the pass's notes are paired by index, so the pass must have a note for
            // every mark, in the same order.
            jm["stroke"] = strokeName(judged.pass.notes[i].stroke);
            jm["missed"] = m.missed;
            // A missed note gets null, so that 0 can only mean a stroke exactly on time.
            jm["offsetMs"] = m.missed ? ordered_json(nullptr) : ordered_json(m.offset * 1000.0);
            jm["heard"] = strokeName(m.heardStroke);
            // Reported true only for a note that was hit, whatever the mark holds for a missed
            // one.
            jm["rightStroke"] = !m.missed && m.rightStroke;
            marks.push_back(jm);
        }
        p["marks"] = marks;
        // The hint comes from the service's own list, paired with the judged passes by index; a
        // pass beyond that list's end gets "none".
        p["hint"] = k < shown.size() ? hints[static_cast<int>(shown[k].heardWith)] : "none";
        passes.push_back(p);
    }
    j["passes"] = passes;
    return j;
}
