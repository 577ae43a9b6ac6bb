// The app in a browser page. The page (frontends/web/page/main.js) fetches the files the
// core reads, hands them over, starts the app and forwards its pointer,
// key and history events; the app runs its loop on the page's animation
// frames and hands back what to paint, what to play, and when to leave.
// While nothing moves it asks for no frames (a page that asks for every
// frame has its input held to the next one): it sleeps until input comes
// or its next timer falls due.

#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/screen_map.h"
#include "frontends/web/web_app.h"
#include "tabuh_version.h"

namespace {

std::unique_ptr<WebAssetReader> gReader = std::make_unique<WebAssetReader>("assets/");
std::unique_ptr<WebApp> gApp;
std::string gText;  // the last text answer, kept until the next

// The page's side: Module.tabuhPaint and Module.tabuhLeave.
EM_JS(void, tabuh_paint, (const std::uint8_t* bytes, int size),
    { Module.tabuhPaint(HEAPU8.subarray(bytes, bytes + size)); });
EM_JS(void, tabuh_leave, (), { Module.tabuhLeave(); });
// The pictures to hold decoded (see WebApp::wantedPictures): Module.tabuhPictures.
EM_JS(void, tabuh_pictures, (const char* names), { Module.tabuhPictures(UTF8ToString(names)); });

// Leaves the page once the app has asked to end.
bool leaveIfQuit()
{
    if (!gApp || !gApp->quitRequested())
        return false;
    tabuh_leave();
    return true;
}

bool gFrameAsked = false;  // an animation frame is on its way
long gTimer = 0;           // the wake-up for the next timer, if one is set

EM_BOOL animationFrame(double frameMs, void*);

// Asks for the next animation frame, unless one is already on its way.
void askFrame()
{
    if (gTimer) {
        emscripten_clear_timeout(gTimer);
        gTimer = 0;
    }
    if (gFrameAsked)
        return;
    gFrameAsked = true;
    emscripten_request_animation_frame(animationFrame, nullptr);
}

void timerDue(void*)
{
    gTimer = 0;
    askFrame();
}

// After a frame: the next one, a wake-up for the next timer, or sleep until input.
void scheduleNext()
{
    const auto inMs = gApp->nextFrameInMs();
    if (!inMs)
        return;
    if (*inMs <= 0)
        askFrame();
    else
        gTimer = emscripten_set_timeout(timerDue, *inMs, nullptr);
}

EM_BOOL animationFrame(double frameMs, void*)
{
    gFrameAsked = false;
    if (!gApp)
        return EM_FALSE;
    try {
        const auto* bytes = gApp->runAnimationFrame(frameMs);
        // The page hears what to keep first, so that it can decode what this paint needs.
        if (const auto wanted = gApp->wantedPictures())
            tabuh_pictures(wanted->c_str());
        if (bytes)
            tabuh_paint(bytes->data(), int(bytes->size()));
    } catch (const std::exception& e) {
        emscripten_log(EM_LOG_ERROR, "tabuh: %s", e.what());
    }
    if (!leaveIfQuit())
        scheduleNext();
    return EM_FALSE;
}

}  // namespace

extern "C" {

// The app's version, the same as the desktop app's.
EMSCRIPTEN_KEEPALIVE const char* tabuh_version() { return kTabuhVersion; }

// Hands over one asset file (the page frees its copy afterwards).
EMSCRIPTEN_KEEPALIVE void tabuh_file(const char* path, const std::uint8_t* bytes, int size)
{
    gReader->add(path, std::vector<std::uint8_t>(bytes, bytes + size));
}

// Loads the app and starts its loop; an empty answer, or why it cannot start (naming the file).
EMSCRIPTEN_KEEPALIVE const char* tabuh_start()
{
    try {
        gApp = std::make_unique<WebApp>(std::move(gReader));
        gText.clear();
        askFrame();
    } catch (const std::exception& e) {
        gText = e.what();
    }
    return gText.c_str();
}

// The canvas's size in CSS pixels and in device pixels.
EMSCRIPTEN_KEEPALIVE void tabuh_canvas(double cssW, double cssH, int pixelsW, int pixelsH)
{
    if (!gApp)
        return;
    gApp->setCanvas(cssW, cssH, pixelsW, pixelsH);
    askFrame();
}

// A pointer event (kind: 0 down, 1 move, 2 up, 3 cancel, 4 leave) at CSS pixels of the canvas.
EMSCRIPTEN_KEEPALIVE void tabuh_pointer(int kind, double pointerId, int mouseLike, int button, double x, double y)
{
    if (!gApp)
        return;
    gApp->pointer(WebApp::PointerKind(kind), std::int64_t(pointerId), mouseLike != 0, button, x, y);
    if (!leaveIfQuit())
        askFrame();
}

// One press of Back: 1 if consumed; 0 if not (the app ends, and the page is left).
EMSCRIPTEN_KEEPALIVE int tabuh_back()
{
    if (!gApp)
        return 0;
    const bool consumed = gApp->pressBack();
    if (!leaveIfQuit())
        askFrame();
    return consumed ? 1 : 0;
}

// Another key went down: 1 if the app took it.
EMSCRIPTEN_KEEPALIVE int tabuh_key(const char* name)
{
    if (!gApp)
        return 0;
    const bool taken = gApp->pressKey(name);
    if (!leaveIfQuit())
        askFrame();
    return taken ? 1 : 0;
}

// The page was hidden (1) or shown again (0): the app's clock is held
// meanwhile, and no frame or timer runs.
EMSCRIPTEN_KEEPALIVE void tabuh_hidden(int hidden)
{
    if (!gApp)
        return;
    gApp->setHidden(hidden != 0);
    if (hidden) {
        if (gTimer) {
            emscripten_clear_timeout(gTimer);
            gTimer = 0;
        }
        return;
    }
    askFrame();
}

// Whether the screen is to stay awake (1: a level runs or a lesson plays).
EMSCRIPTEN_KEEPALIVE int tabuh_keep_awake() { return gApp && gApp->keepAwake() ? 1 : 0; }

// Something the picture shows changed outside the app (a picture arrived): paint it again.
EMSCRIPTEN_KEEPALIVE void tabuh_redraw()
{
    if (!gApp)
        return;
    gApp->redraw();
    askFrame();
}

// Whether Back is consumed from now on.
EMSCRIPTEN_KEEPALIVE int tabuh_back_trapped() { return gApp && gApp->backTrapped() ? 1 : 0; }

// The current screen's name ("" during the intro).
EMSCRIPTEN_KEEPALIVE const char* tabuh_screen()
{
    const ScreenDef* s = gApp ? gApp->app().shell().current() : nullptr;
    gText = s ? std::string(s->name) : "";
    return gText.c_str();
}

// Every screen's name, one a line, for a page that walks them all.
EMSCRIPTEN_KEEPALIVE const char* tabuh_screen_names()
{
    gText.clear();
    for (const ScreenDef& s : ScreenMap::all())
        gText += std::string(s.name) + "\n";
    return gText.c_str();
}

// Shows a screen by its name, as a button leading there would (1 if it exists).
EMSCRIPTEN_KEEPALIVE int tabuh_show_screen(const char* name)
{
    if (!gApp || !ScreenMap::find(name))
        return 0;
    gApp->openScreen(name);
    askFrame();
    return 1;
}

// The current screen's buttons, one "role x y w h" a line.
EMSCRIPTEN_KEEPALIVE const char* tabuh_buttons()
{
    gText = gApp ? gApp->buttons() : "";
    return gText.c_str();
}

// The newest running level and its notes (see WebApp::level).
EMSCRIPTEN_KEEPALIVE const char* tabuh_level()
{
    gText = gApp ? gApp->level() : "";
    return gText.c_str();
}

// The shown lesson player (see WebApp::player).
EMSCRIPTEN_KEEPALIVE const char* tabuh_player()
{
    gText = gApp ? gApp->player() : "";
    return gText.c_str();
}

// Where the shown player's control of that name takes a finger (see WebApp::playerControl).
EMSCRIPTEN_KEEPALIVE const char* tabuh_player_control(const char* name)
{
    gText = gApp ? gApp->playerControl(name) : "";
    return gText.c_str();
}

// The lesson's play along and its judged passes, as JSON (see WebApp::playAlong).
EMSCRIPTEN_KEEPALIVE const char* tabuh_play_along()
{
    gText =
        gApp ? gApp->playAlong() : "{\"state\":\"off\",\"unavailable\":\"\",\"dropped\":0,\"heard\":[],\"passes\":[]}";
    return gText.c_str();
}

}  // extern "C"
