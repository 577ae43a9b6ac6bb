/*
 * Turns page events into input for the app and, on an animation frame, the app's state into draw
 * list bytes. Input that reaches the app is noted with pacer_, whose turn in runAnimationFrame
 * says whether to draw; the new list is then compared with last_ and encoded only if something
 * differs or resized_ forces it. nextFrameInMs reads that frame's outcome from changed_, and
 * wantedPictures reads last_, so both are called after runAnimationFrame. The const text methods
 * at the end report the current state as plain lines or JSON.
 */
#include "frontends/web/web_app.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>
#include <variant>

#include "draw/draw_list_codec.h"
#include "game/catch_level.h"
#include "looks/scene_builder.h"
#include "services/pointer_mapping.h"
#include "video/bar_layout.h"

namespace {

std::unique_ptr<AppCore> loadCore(Clock& clock, const WebAssetReader& reader, WebAudioSink& sink)
{
    auto core = std::make_unique<AppCore>(clock, reader, AppCore::Catalogue::Indexed);
    core->audio().attach(&sink);
    return core;
}

}  // namespace

// Members are initialised in the order the header declares them, whatever the order here: core_
// needs clock_, reader_ and sink_ ready, and pacer_ takes the app out of a finished core_. Moving
// a declaration can break this.
WebApp::WebApp(std::unique_ptr<WebAssetReader> reader)
    : reader_(std::move(reader)),
      videos_(videoBackend_, clock_, "assets/videos"),
      core_(loadCore(clock_, *reader_, sink_)),
      pacer_(core_->app())
{
    app().setVideoHost(&videos_);
    app().setMicrophone(&microphone_);
}

void WebApp::setCanvas(double cssW, double cssH, int pixelsW, int pixelsH)
{
    // A repeated report of the same size forces no repaint.
    if (cssW == cssW_ && cssH == cssH_ && pixelsW == pixelsW_ && pixelsH == pixelsH_)
        return;
    cssW_ = cssW;
    cssH_ = cssH;
    pixelsW_ = pixelsW;
    pixelsH_ = pixelsH;
    // The draw list is built without the canvas's size, so comparing lists would not notice a new
    // one; this flag gets the next drawn frame painted anyway.
    resized_ = true;
    pacer_.noteEvent();
}

void WebApp::pointer(PointerKind kind, std::int64_t pointerId, bool mouseLike, int button, double x, double y)
{
    App& a = app();
    if (a.quitRequested())
        return;
    // A canvas of css x css pixels shown in pixels x pixels: the desktop's mouse mapping.
    const PointerMapping mapping(int(cssW_ + 0.5), int(cssH_ + 0.5), pixelsW_, pixelsH_);
    // The CSS sizes above are rounded, not cut: 799.6 + 0.5 becomes 800.
    PointerMapping::Point p = mapping.mouse(x, y);
    // Leave is settled before the button and finger checks below. For a touch it does nothing,
    // since its finger is given up by Up or Cancel.
    if (kind == PointerKind::Leave) {
        if (mouseLike) {
            a.pointerLeft();  // the mouse left the canvas: nothing is under it any more
            pacer_.noteEvent();
        }
        return;
    }
    if (kind == PointerKind::Cancel)
        p = {-1.0, -1.0};  // taken away by the browser: let go off the stage, so that no button fires
    int finger = 0;
    if (mouseLike) {
        // Pointer events report button -1 for a plain move, so moves pass whatever the button is;
        // the other kinds count only for the primary one.
        if (kind != PointerKind::Move && button != 0)
            return;
    } else if (kind == PointerKind::Down) {
        finger = fingers_.down(pointerId);
    } else {
        const auto id = kind == PointerKind::Move ? fingers_.find(pointerId) : fingers_.up(pointerId);
        if (!id)
            return;  // a touch that began off the canvas
        finger = *id;
    }
    // Noted only here, so that events dropped above wake nothing.
    pacer_.noteEvent();
    switch (kind) {
    case PointerKind::Down:
        a.pointerDown(finger, p.x, p.y);
        break;
    case PointerKind::Move:
        a.pointerMove(finger, p.x, p.y);
        break;
    // A cancel can share this call because its point was already set to (-1, -1).
    case PointerKind::Up:
    case PointerKind::Cancel:
        a.pointerUp(finger, p.x, p.y);
        break;
    case PointerKind::Leave:
        break;  // handled above
    }
}

void WebApp::setHidden(bool hidden)
{
    if (hidden) {
        clock_.pause();
        return;
    }
    clock_.resume();
    pacer_.noteEvent();  // the picture is shown again: paint it
    // The app's clock stood still meanwhile, so the new list may well equal last_; without the
    // flag that frame would be skipped as unchanged.
    resized_ = true;
}

void WebApp::redraw()
{
    // Both steps are needed: the event tells the pacer there is something to show, and the flag
    // gets an equal list past the comparison.
    resized_ = true;
    pacer_.noteEvent();
}

bool WebApp::keepAwake() const
{
    // Only the newest level counts, and a paused lesson does not keep the screen awake.
    const auto& levels = core_->game().levels();
    if (!levels.empty() && levels.back()->state() == CatchLevel::State::Playing)
        return true;
    return videos_.current() && !videos_.backend().status().paused;
}

bool WebApp::pressBack()
{
    pacer_.noteEvent();
    return app().backKey();
}

void WebApp::openScreen(std::string_view name)
{
    // The name is passed on unchecked; tabuh_show_screen looks it up in ScreenMap beforehand.
    pacer_.noteEvent();
    app().showScreen(name);
}

bool WebApp::pressKey(const std::string& name)
{
    pacer_.noteEvent();
    return app().keyDown(name);
}

// The answer points into bytes_, which the next painted frame overwrites, so the caller must use
// it before then.
const std::vector<std::uint8_t>* WebApp::runAnimationFrame(double frameMs)
{
    // Cleared before any return, so that a frame without a paint does not make nextFrameInMs ask
    // for another.
    changed_ = false;
    pageClock_.beginFrame(frameMs);
    const bool draw = !app().quitRequested() && pacer_.turn();
    pageClock_.endFrame();
    // Asked a second time because the turn itself may have made the app quit.
    if (!draw || app().quitRequested())
        return nullptr;
    DrawList list = SceneBuilder::build(app(), &videos_);
    // Told as soon as the list is built, even if the comparison below finds nothing to paint.
    pacer_.drawn();
    if (!resized_ && list == last_ && videos_.lookSerial() == lastVideoLook_)
        return nullptr;  // the same picture, and no new video picture: nothing to paint
    lastVideoLook_ = videos_.lookSerial();
    resized_ = false;
    changed_ = true;
    // Encoding comes before the move below, which leaves list without its contents.
    bytes_ = encodeDrawList(list);
    last_ = std::move(list);
    return &bytes_;
}

std::optional<double> WebApp::nextFrameInMs() const
{
    if (hidden())
        return std::nullopt;  // nothing falls due while the clock is held: the page's return wakes the loop
    // A paint asks for one more frame, so the loop rests only after a frame that changed nothing.
    if (changed_ || pacer_.wantsFrames())
        return 0.0;
    const auto due = app().scheduler().nextDue();
    if (!due)
        return std::nullopt;
    // Due at 1000 with the clock at 984 gives 16; due at 990 with the clock at 1000 gives 0 rather
    // than -10, which means the next animation frame.
    return std::max(0.0, *due - app().clock().nowMs());
}

std::optional<std::string> WebApp::wantedPictures()
{
    const bool intro = !app().shell().current();
    // The intro is -1 and wantedFor_ starts at -2, so the first call during the intro is answered
    // too.
    const long entry = intro ? -1 : app().shell().entries();
    // After the intro the answer includes what was painted, so with nothing painted yet wantedFor_
    // stays as it is and a later call tries again.
    if (entry == wantedFor_ || (!intro && last_.items().empty()))
        return std::nullopt;
    wantedFor_ = entry;
    std::vector<std::string> now;
    // Keeps the order of first mention and skips empty names and repeats.
    const auto add = [&](std::vector<std::string>& to, const std::string& name) {
        if (!name.empty() && std::find(to.begin(), to.end(), name) == to.end())
            to.push_back(name);
    };
    if (intro) {
        for (const auto& n : AppCore::introPictures())
            add(now, n);
        for (const auto& n : app().artwork().picturesOf("MainMenu"))
            add(now, n);
    } else {
        for (const auto& n : app().artwork().picturesOf(app().shell().current()->name))
            add(now, n);
        for (const DrawItem& item : last_.items()) {
            if (const auto* p = std::get_if<PictureItem>(&item))
                add(now, p->asset);
            else if (const auto* g = std::get_if<GroundItem>(&item))
                add(now, g->asset);
        }
        for (const auto* names :
            {&AssetCatalogue::gamePictureNames(), &AssetCatalogue::notePictureNames(), &AppCore::feedbackPictures()})
            for (const auto& n : *names)
                add(now, n);
    }
    // Names already in now are left out, so no picture stands on both lines.
    std::vector<std::string> ahead;
    for (const auto& n : app().picturesOneTapAway())
        if (std::find(now.begin(), now.end(), n) == now.end())
            add(ahead, n);
    std::string out;
    // With now {a, b} and ahead {c} this gives "a b", a newline, "c", a newline. An empty list
    // still gets its newline, so there are two lines in any case.
    for (const auto* list : {&now, &ahead}) {
        for (const auto& n : *list)
            out += (out.empty() || out.back() == '\n' ? "" : " ") + n;
        out += '\n';
    }
    return out;
}

std::string WebApp::buttons() const
{
    std::string out;
    const ScreenDef* screen = app().shell().current();
    if (!screen)
        return out;
    for (const auto& b : screen->buttons) {
        const auto r = app().buttonRect(b.role);
        if (!r)
            continue;
        // Holds the numbers only; the role is joined outside it, so its length does not matter.
        char line[160];
        std::snprintf(line, sizeof line, " %.2f %.2f %.2f %.2f\n", r->x, r->y, r->w, r->h);
        out += std::string(b.role) + line;
    }
    return out;
}

std::string WebApp::level() const
{
    const auto& levels = core_->game().levels();
    if (levels.empty())
        return {};
    const CatchLevel& l = *levels.back();
    // Indexed by the state's number, so the names must follow the order of CatchLevel::State.
    static const char* const kStates[] = {"Playing", "Won", "Lost", "Finished"};
    std::string out = std::string(kStates[int(l.state())]) + " " + std::to_string(l.score) + " " +
                      std::to_string(l.definition().winScore) + " " + std::to_string(l.catcher->x()) + " " +
                      std::to_string(l.catcher->width()) + "\n";
    for (const auto& n : l.objects) {
        const Rect r = n.picture->bounds();
        char line[160];
        std::snprintf(line, sizeof line, "%.2f %.2f %.2f %.2f\n", r.x, r.y, r.w, r.h);
        out += line;
    }
    return out;
}

std::string WebApp::player() const
{
    if (!videos_.current())
        return {};
    const VideoStatus& st = videos_.backend().status();
    // Empty when the control cannot be hit; four zeros then stand in below, which keeps the later
    // fields in place.
    const std::string at = playerControl("PlayPause");
    char line[200];
    std::snprintf(line, sizeof line, "%d %d %.3f %.3f %s %d\n", videos_.bar().shown() ? 1 : 0, st.paused ? 1 : 0,
        st.positionS, st.durationS, at.empty() ? "0 0 0 0" : at.c_str(), videos_.bar().fullScreen() ? 1 : 0);
    return line + videos_.errorMessage();
}

std::string WebApp::playerControl(std::string_view name) const
{
    static const std::pair<std::string_view, BarControl> kNames[] = {{"PlayPause", BarControl::PlayPause},
        {"Stop", BarControl::Stop}, {"Back", BarControl::Back}, {"Forward", BarControl::Forward},
        {"Seek", BarControl::Seek}, {"Mute", BarControl::Mute}, {"Volume", BarControl::Volume},
        {"Captions", BarControl::Captions}, {"FullScreen", BarControl::FullScreen},
        {"PlayAlong", BarControl::PlayAlong}};
    const auto it = std::find_if(std::begin(kNames), std::end(kNames), [&](const auto& n) { return n.first == name; });
    if (it == std::end(kNames) || !videos_.current())
        return {};
    // Found by hit-testing the player's area, so that it is where a finger takes it.
    const BarLayout layout = videos_.bar().layout();
    const Rect& a = layout.area;
    // The box starts inside out, so the first hit sets all four sides, and x1 < x0 afterwards
    // means there was no hit.
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    // Samples the middle of each stage unit: an area from x 10, 3 wide, is tried at 10.5, 11.5 and
    // 12.5. A control filling it is reported as x 10.5, width 2.
    for (double y = a.y + 0.5; y < a.y + a.h; y += 1)
        for (double x = a.x + 0.5; x < a.x + a.w; x += 1)
            if (layout.hit(x, y, videos_.bar().shown()) == it->second) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < x0)
        return {};
    char line[200];
    int n = std::snprintf(line, sizeof line, "%.2f %.2f %.2f %.2f", x0, y0, x1 - x0, y1 - y0);
    if (it->second == BarControl::Seek || it->second == BarControl::Volume) {
        // The bar's fraction is a straight line in x: read it at two points inside the box.
        const auto fraction = [&](double x) {
            return it->second == BarControl::Seek ? layout.seekFraction(x) : layout.volumeFraction(x);
        };
        // Reads at the thirds, away from the ends where the fraction may be clamped. For a box
        // from 100 to 400, xa is 200 and xb 300; fractions 0.3 and 0.7 put 0 at 200 - 0.3 * 100 /
        // 0.4 = 125 and 1 at 200 + 0.7 * 100 / 0.4 = 375.
        const double xa = x0 + (x1 - x0) / 3, xb = x0 + 2 * (x1 - x0) / 3;
        const double fa = fraction(xa), fb = fraction(xb);
        // Keeps the division from zero, as when the box is one sample wide and both points
        // coincide; the answer then has only its four box numbers.
        if (fb > fa)
            std::snprintf(line + n, sizeof line - std::size_t(n), " %.2f %.2f", xa - fa * (xb - xa) / (fb - fa),
                xa + (1 - fa) * (xb - xa) / (fb - fa));
    }
    return line;
}

std::string WebApp::playAlong() const
{
    const LessonPlayAlong& along = app().playAlong();
    static const char* const kStates[] = {"off", "waiting", "on", "unavailable"};
    // Quotes, backslashes and control characters are dropped rather than escaped, so the text
    // cannot end the JSON string early. The cast keeps UTF-8 bytes from 0x80 up, which would be
    // negative where char is signed.
    std::string why;
    for (const char c : along.unavailable())
        if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20)
            why += c;
    char line[240];
    std::snprintf(line, sizeof line, "{\"state\":\"%s\",\"unavailable\":\"%s\",\"dropped\":%zu,\"heard\":[",
        kStates[static_cast<int>(along.state())], why.c_str(), microphone_.dropped());
    std::string out = line;
    // Without a play along the pointer is null and "heard" stays an empty array.
    if (const PlayAlong* heard = along.playAlong())
        for (std::size_t i = 0; i < heard->heard().size(); ++i) {
            std::snprintf(line, sizeof line, "%s%.4f", i ? "," : "", heard->heard()[i].time);
            out += line;
        }
    out += "],\"passes\":[";
    bool firstPass = true;
    for (const auto& p : along.passes()) {
        // line is reused for each piece, as out has already copied the one before. This piece
        // leaves the pass's "marks" array open for the loop below.
        std::snprintf(line, sizeof line,
            "%s{\"startS\":%.3f,\"endS\":%.3f,\"notes\":%d,\"onTime\":%d,\"missed\":%d,\"wrongStroke\":%d,"
            "\"meanOffsetMs\":%.2f,\"spreadMs\":%.2f,\"marks\":[",
            firstPass ? "" : ",", p.startS, p.endS, p.notes, p.onTime, p.missed, p.wrongStroke, p.meanOffsetMs,
            p.spreadMs);
        out += line;
        firstPass = false;
        for (std::size_t i = 0; i < p.marks.size(); ++i) {
            const auto& m = p.marks[i];
            std::snprintf(line, sizeof line,
                "%s{\"expectedS\":%.3f,\"missed\":%s,\"offsetMs\":%.2f,\"rightStroke\":%s}", i ? "," : "", m.expectedS,
                m.missed ? "true" : "false", m.offsetMs, m.rightStroke ? "true" : "false");
            out += line;
        }
        // Closes the marks and the pass; the return closes the list of passes and the whole
        // object.
        out += "]}";
    }
    return out + "]}";
}
