/*
 * Starts SDL, then opens the audio device, the window and a renderer in separate calls, and closes
 * them in the destructor. openWindow settles on a renderer in stages: cpuOnlyDesktop can rule out
 * acceleration before it is tried, rasteriserOf inspects an accelerated renderer once it exists,
 * and the software renderer is taken if either gives a reason or creation fails. audio_, window_
 * and renderer_ stay null until their step has run, which the destructor and the size queries
 * check for. setWindowIcon needs openWindow to have run first.
 */
#include "backends/sdl/sdl_platform.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "backends/sdl/software_rasteriser.h"
#include "services/stage.h"

SdlPlatform::SdlPlatform()
{
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // the mouse stays the mouse; fingers come as touches
#if defined(__linux__) && !defined(__ANDROID__)
    // The app takes keys, never typed text, so the X input method's table of
    // compose sequences (thousands of lines that libX11 reads a character at
    // a time while SDL starts: about 10 ms) is left empty, unless the user
    // named a table of their own.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
#endif
    // The hint and the environment variable above have to be in place by now, because SDL reads
    // the compose table while its video subsystem starts.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
        throw std::runtime_error(std::string("cannot start SDL: ") + SDL_GetError());
}

SdlPlatform::~SdlPlatform()
{
    // The counters belong to the device, so they are reported before reset() destroys it.
    if (audio_ && audio_->overruns() > 0)
        std::fprintf(stderr, "tabuh: the audio callback overran its period %llu times in %llu (longest %.2f ms)\n",
            static_cast<unsigned long long>(audio_->overruns()), static_cast<unsigned long long>(audio_->callbacks()),
            audio_->maxCallbackUs() / 1000.0);
    audio_.reset();
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (window_)
        SDL_DestroyWindow(window_);
    // TextTextures starts the font library but leaves stopping it to this point, so its fonts must
    // already be closed.
    if (TTF_WasInit())
        TTF_Quit();
    SDL_Quit();
}

void SdlPlatform::openAudio(Mixer& mixer) { audio_ = std::make_unique<SdlAudioDevice>(mixer); }

void SdlPlatform::keepAudioUp()
{
    if (audio_)
        audio_->keepUp();
}

void SdlPlatform::openWindow()
{
    // With high DPI allowed, the renderer's output can have more pixels than the window has units,
    // which is why pointerMapping() passes on both sizes.
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    int w = int(kStageWidth) * 2, h = int(kStageHeight) * 2;
    if (kMobile) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    } else {
        flags |= SDL_WINDOW_RESIZABLE;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && (usable.w < w || usable.h < h)) {
            // The tighter side decides the scale, so the stage keeps its proportions within 95% of
            // the usable width and 90% of the height. The floors of 200 and 120 below apply to
            // each side separately.
            const double s = std::min(usable.w * 0.95 / kStageWidth, usable.h * 0.9 / kStageHeight);
            w = std::max(200, int(kStageWidth * s));
            h = std::max(120, int(kStageHeight * s));
        }
    }
    window_ = SDL_CreateWindow("Tabuh", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_)
        throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    std::string why = cpuOnlyDesktop();
    if (why.empty())
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!why.empty()) {
        // This has to be set before the software renderer is created: that renderer draws to the
        // window's surface, which SDL might otherwise present through a GL or other 3D renderer.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    } else if (renderer_) {
        why = rasteriserOf(renderer_);
        if (!why.empty()) {
            // A GPU emulated on the CPU costs several cores and a large
            // compiler library for what SDL's own software path does with
            // one thread: the window is made again without the GL surface.
            SDL_DestroyRenderer(renderer_);
            // Null here does two jobs: the destructor will not destroy the renderer twice if the
            // new window fails and this throws, and the check further down goes on to create the
            // software one.
            renderer_ = nullptr;
            SDL_DestroyWindow(window_);
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            window_ = SDL_CreateWindow("Tabuh", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
            if (!window_)
                throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
        }
    } else {
        // SDL's error text is copied now, before the next SDL call can replace it.
        why = std::string("no accelerated renderer: ") + SDL_GetError();
    }
    if (!renderer_)
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_)
        throw std::runtime_error(std::string("cannot create a renderer: ") + SDL_GetError());
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    // On a desktop with no device node this prints "tabuh: renderer software (no GPU device under
    // /dev/dri)"; with an empty reason the brackets are left out. The temporary string behind
    // c_str() lives until fprintf returns.
    std::fprintf(stderr, "tabuh: renderer %s%s%s\n", info.name ? info.name : "?", why.empty() ? "" : " (",
        why.empty() ? "" : (why + ")").c_str());
}

void SdlPlatform::setWindowIcon(const std::vector<std::uint8_t>& png)
{
    // The stream reads png's memory in place, and the final 1 makes IMG_Load_RW close the stream
    // whether or not the decoding succeeds.
    SDL_Surface* icon = IMG_Load_RW(SDL_RWFromConstMem(png.data(), int(png.size())), 1);
    if (!icon)
        throw std::runtime_error(std::string("cannot decode the window's icon: ") + IMG_GetError());
    SDL_SetWindowIcon(window_, icon);
    // SDL keeps its own copy of the icon, so the surface can be freed at once.
    SDL_FreeSurface(icon);
}

std::string SdlPlatform::cpuOnlyDesktop()
{
#if defined(__linux__) && !defined(__ANDROID__)
    // The driver's name is known only after SDL_Init. Anything but x11 and wayland gives no reason
    // here, so openWindow still tries acceleration.
    const char* video = SDL_GetCurrentVideoDriver();
    const std::string driver = video ? video : "";
    if (driver != "x11" && driver != "wayland")
        return {};
    // Unset, empty and "0" all count as off; "1" or any other text forces the software path.
    if (const char* soft = SDL_getenv("LIBGL_ALWAYS_SOFTWARE"); soft && *soft && std::string(soft) != "0")
        return "LIBGL_ALWAYS_SOFTWARE is set";
    return SoftwareRasteriser::noGpuDevice("/dev");
#else
    return {};
#endif
}

std::string SdlPlatform::rasteriserOf(SDL_Renderer* renderer)
{
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name)
        return {};
    const std::string name = info.name;
    if (name == "software")
        return "software renderer";
    // The prefix test takes in "opengl", "opengles" and "opengles2" alike.
    if (name.rfind("opengl", 0) != 0)
        return {};  // direct3d, metal, vulkan...: a real device
    // SDL's GL renderers leave their context current on this thread.
    using GetString = const unsigned char* (*)(unsigned int);
    // The function is looked up through SDL, so this code needs no GL library at link time. If the
    // lookup or the call gives null, named() gets an empty string, finds no word in it, and the
    // renderer is kept.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* gl = getString ? getString(kGlRenderer) : nullptr;
    return SoftwareRasteriser::named(gl ? reinterpret_cast<const char*>(gl) : "");
}

void SdlPlatform::outputSize(int& w, int& h) const
{
    // Zeroed first, so that a caller gets 0 x 0 while there is no renderer.
    w = h = 0;
    if (renderer_)
        SDL_GetRendererOutputSize(renderer_, &w, &h);
}

PointerMapping SdlPlatform::pointerMapping() const
{
    // Window units and output pixels may differ: a window of 800 x 600 on a display of scale 2 has
    // an output of 1600 x 1200. Both are read afresh at each call, so a resize needs no notice.
    int ww = 0, wh = 0, ow = 0, oh = 0;
    if (window_)
        SDL_GetWindowSize(window_, &ww, &wh);
    outputSize(ow, oh);
    return PointerMapping(ww, wh, ow, oh);
}
