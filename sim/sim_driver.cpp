/*
 * Parses one command line, carries it out on the app and returns the answer as JSON text. Helpers
 * throw CommandError when a word or the app's state does not allow the command, and handle turns
 * that into an answer with ok false, so the next line can still be served. Arguments are checked
 * before the app is touched, so a rejected word changes nothing in it. The driver also owns the
 * microphone, which it lends to the app from its constructor to its destructor.
 */
#include "sim/sim_driver.h"

#include "sim/decimal_word.h"
#include "sim/protocol_json.h"

#include "audio/listen/stroke_set.h"

#include <charconv>
#include <sstream>
#include <vector>

namespace {

using nlohmann::ordered_json;

// Carries the text of the answer's error field from a helper up to handle, where it is caught.
struct CommandError {
    std::string what;
};

// Splits at whitespace and treats a run of it as one gap, so a blank line gives no words and no
// single word can contain a space.
std::vector<std::string> words(const std::string& s)
{
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// A whole-word decimal number, finite, within [lo, hi].
double number(const std::string& w, double lo, double hi, const char* what)
{
    const auto read = readDecimalWord(w);
    if (!read)
        throw CommandError{std::string(what) + " is not a number: " + w};
    const double v = *read;
    if (v < lo || v > hi) {
        std::ostringstream m;
        m << what << " out of range (" << lo << " to " << hi << "): " << w;
        throw CommandError{m.str()};
    }
    return v;
}

// Parses a whole word as a decimal integer within [lo, hi]. The check against the end rejects
// leftovers such as "12x" or "1.5", and from_chars takes no plus sign; a number too large for long
// is also reported as not whole.
long integer(const std::string& w, long lo, long hi, const char* what)
{
    long v = 0;
    const char* end = w.data() + w.size();
    auto [p, ec] = std::from_chars(w.data(), end, v);
    if (ec != std::errc() || p != end)
        throw CommandError{std::string(what) + " is not a whole number: " + w};
    if (v < lo || v > hi)
        throw CommandError{
            std::string(what) + " out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + "): " + w};
    return v;
}

// Counts the arguments without the command word. The list must hold at least that word, because
// size() - 1 would wrap around on an empty one.
void arity(const std::vector<std::string>& w, std::size_t lo, std::size_t hi, const char* usage)
{
    if (w.size() - 1 < lo || w.size() - 1 > hi)
        throw CommandError{std::string("usage: ") + usage};
}

// Upper bounds for a single frames or advance command; a longer run takes several commands.
constexpr long kMaxFrames = 10'000'000;
constexpr double kMaxAdvanceMs = 1e9;

}  // namespace

SimDriver::SimDriver(AppCore& core, VideoPlayers* videos, ShotWriter* shots)
    : app_(core.app()), game_(core.game()), videos_(videos), shots_(shots), log_(core.audio()), mic_(core.app().clock())
{
    app_.setMicrophone(&mic_);
}

// The body runs before mic_ is destroyed, so the app is not left pointing at a dead microphone.
// The app must therefore outlive the driver.
SimDriver::~SimDriver() { app_.setMicrophone(nullptr); }

std::string SimDriver::handle(const std::string& rawLine)
{
    std::string line = rawLine;
    // A CRLF line arrives with its carriage return still attached. Splitting into words would drop
    // it, but tap takes its role from the line itself and would keep it.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    ordered_json answer;
    try {
        const auto w = words(line);
        if (w.empty())
            throw CommandError{"empty command"};
        const std::string& cmd = w[0];
        const bool appQuit = app_.quitRequested();
        if (cmd == "frames") {
            arity(w, 1, 1, "frames N");
            const long n = integer(w[1], 0, kMaxFrames, "N");
            app_.runFrames(n);
            answer["ok"] = true;
        } else if (cmd == "advance") {
            arity(w, 1, 1, "advance MS");
            const double ms = number(w[1], 0, kMaxAdvanceMs, "MS");
            // Once the app has quit, advance does nothing but still answers ok, whereas tap
            // reports an error.
            if (!appQuit)
                app_.advanceTo(app_.clock().nowMs() + ms);
            answer["ok"] = true;
        } else if (cmd == "tap") {
            // A role may contain spaces, so it is cut from the line instead of the words: "tap
            // big drum " gives "big drum". The first "tap" found is the command itself, since only
            // whitespace can come before it.
            const auto at = line.find_first_not_of(" \t", line.find("tap") + 3);
            if (w.size() < 2 || at == std::string::npos)
                throw CommandError{"usage: tap ROLE"};
            std::string role = line.substr(at);
            while (!role.empty() && (role.back() == ' ' || role.back() == '\t'))
                role.pop_back();
            if (appQuit)
                throw CommandError{"the app has quit"};
            // This check must come before the tap, because the error text below reads the current
            // screen's name.
            if (!app_.shell().current())
                throw CommandError{"no screen is shown yet (the intro is playing)"};
            if (!app_.tapRole(role))
                throw CommandError{"screen " + std::string(app_.shell().current()->name) + " has no button " + role};
            answer["ok"] = true;
        } else if (cmd == "tapat") {
            arity(w, 2, 2, "tapat X Y");
            const double x = number(w[1], 0, kStageWidth, "X");
            const double y = number(w[2], 0, kStageHeight, "Y");
            // Press and release come at the same spot, as the same pointer, with no frame run
            // between them.
            app_.pointerDown(0, x, y);
            app_.pointerUp(0, x, y);
            answer["ok"] = true;
        } else if (cmd == "pointer") {
            arity(w, 1, 1, "pointer X");
            app_.setPointerX(number(w[1], 0, kStageWidth, "X"));
            answer["ok"] = true;
        } else if (cmd == "back") {
            arity(w, 0, 0, "back");
            app_.backKey();
            answer["ok"] = true;
        } else if (cmd == "key") {
            arity(w, 1, 1, "key NAME");
            app_.keyDown(w[1]);  // only a video player's shortcuts take any key
            answer["ok"] = true;
        } else if (cmd == "state") {
            arity(w, 0, 0, "state");
            answer = state();
        } else if (cmd == "sounds") {
            arity(w, 0, 0, "sounds");
            answer = sounds();
        } else if (cmd == "shot") {
            arity(w, 1, 2, "shot PATH [SCALE]");
            const int scale = w.size() == 3 ? int(integer(w[2], 1, 4, "SCALE")) : 1;
            if (!shots_)
                throw CommandError{"this driver was built without a renderer"};
            const std::string err = shots_->writeShot(w[1], scale);
            if (!err.empty())
                throw CommandError{err};
            answer["ok"] = true;
        } else if (cmd == "mic") {
            arity(w, 1, 1, "mic PATH");
            mic(w[1]);
            answer["ok"] = true;
        } else if (cmd == "micdevice") {
            arity(w, 1, 1, "micdevice present|missing|refuses|asks|allow|refuse");
            const std::string& how = w[1];
            // The first four words only set how the next open goes; allow and refuse also settle
            // an open that is already waiting.
            if (how == "present")
                mic_.setDevice(MicFeed::Device::Present);
            else if (how == "missing")
                mic_.setDevice(MicFeed::Device::Missing);
            else if (how == "refuses")
                mic_.setDevice(MicFeed::Device::Refuses);
            else if (how == "asks")
                mic_.setDevice(MicFeed::Device::Asks);
            else if (how == "allow" || how == "refuse")
                mic_.answer(how == "allow");
            else
                throw CommandError{"usage: micdevice present|missing|refuses|asks|allow|refuse"};
            answer["ok"] = true;
        } else if (cmd == "quit") {
            arity(w, 0, 0, "quit");
            finished_ = true;
            answer["ok"] = true;
        } else {
            throw CommandError{"unknown command: " + cmd};
        }
    } catch (const CommandError& e) {
        // Starting again from an empty object drops anything the failed command had already put
        // into the answer.
        answer = ordered_json::object();
        answer["ok"] = false;
        answer["error"] = e.what;
    }
    // Asked after the command has run, so the command that makes the app quit already reports it,
    // and error answers carry it too.
    if (app_.quitRequested())
        answer["quit"] = true;
    // Commands may carry any bytes; an echoed invalid UTF-8 byte becomes U+FFFD.
    return answer.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

// Plays a WAV file to the shown lesson as the learner's sound. The lesson is checked before
// anything is fed, so a command refused for its lesson leaves the microphone and the play along as
// they were.
void SimDriver::mic(const std::string& path)
{
    if (!videos_)
        throw CommandError{"this driver has no video players"};
    const PlayerSettings* current = videos_->current();
    if (!current)
        throw CommandError{"mic: no lesson is shown"};
    std::string lesson(current->video);
    lesson = lesson.substr(0, lesson.rfind('.'));
    if (!StrokeSet::instrument(lesson))
        throw CommandError{"mic: the lesson " + lesson + " has no instrument's strokes"};
    if (!videos_->hasNotes())
        throw CommandError{"mic: the lesson " + lesson + " has no notes file"};
    try {
        mic_.feed(path);
    } catch (const std::exception& e) {
        // handle catches only CommandError, so a file that cannot be read has to be rethrown as
        // one to become an ordinary error answer.
        throw CommandError{std::string("mic: ") + e.what()};
    }
    // Play along on, afresh: as the learner's tap on the control would turn it on.
    if (videos_->playAlong() && videos_->playAlong()->state() == PlayAlongService::State::On)
        videos_->togglePlayAlong();
    // The state is read afresh here: a service that was on is toggled a second time, one that was
    // off is toggled once, and one still waiting for the microphone's answer is left alone.
    if (videos_->playAlong() && videos_->playAlong()->state() != PlayAlongService::State::Waiting)
        videos_->togglePlayAlong();
}

ordered_json SimDriver::state() const
{
    ordered_json s;
    s["ok"] = true;
    s["timeMs"] = app_.clock().nowMs();
    s["frame"] = app_.framesRun();
    s["quit"] = app_.quitRequested();
    if (auto f = app_.introFrame())
        s["intro"] = {{"frame", *f}};
    else
        s["intro"] = nullptr;
    // Null while no screen is shown; the answer then has a null screen and an empty buttons array.
    const ScreenDef* cur = app_.shell().current();
    s["screen"] = cur ? ordered_json(std::string(cur->name)) : ordered_json(nullptr);
    ordered_json reg = ordered_json::array();
    for (const auto& a : app_.shell().backRegistry().actions())
        reg.push_back(a.owner);
    s["backRegistry"] = reg;
    ordered_json buttons = ordered_json::array();
    if (cur) {
        for (const auto& b : cur->buttons) {
            ordered_json jb;
            jb["role"] = std::string(b.role);
            // A button without a rectangle is still listed, with its role alone, so a reader
            // cannot count on x, y, w and h.
            if (auto r = app_.buttonRect(b.role)) {
                jb["x"] = r->x;
                jb["y"] = r->y;
                jb["w"] = r->w;
                jb["h"] = r->h;
            }
            buttons.push_back(jb);
        }
    }
    s["buttons"] = buttons;
    s["levels"] = levelsJson(game_, app_.scheduler());
    ordered_json playing = ordered_json::array();
    for (const auto& p : app_.audio().playing())
        playing.push_back({{"name", p.name}, {"id", p.id}});
    s["playing"] = playing;
    // Without video players both views are null, which looks the same as having players but no
    // video shown.
    s["video"] = videos_ ? videoJson(*videos_) : ordered_json(nullptr);
    s["playAlong"] = videos_ ? playAlongJson(*videos_, app_.playAlong(), mic_) : ordered_json(nullptr);
    return s;
}

ordered_json SimDriver::sounds()
{
    ordered_json events = ordered_json::array();
    for (const auto& e : log_.take()) {
        ordered_json je;
        je["t"] = e.t;
        je["op"] = e.op;
        // Only play events carry a name and an id; other operations give just their time and op.
        if (e.op == "play") {
            je["name"] = e.name;
            je["id"] = e.id;
        }
        events.push_back(je);
    }
    ordered_json out;
    out["ok"] = true;
    out["events"] = events;
    return out;
}
