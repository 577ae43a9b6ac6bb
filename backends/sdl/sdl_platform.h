#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "backends/sdl/sdl_audio_device.h"
#include "services/pointer_mapping.h"

// Owns what the app takes from SDL: its subsystems, the audio device, the
// window and its renderer. They are opened in steps (the caller loads the
// assets meanwhile), and whatever was opened is closed in one order on
// every way out, errors included: the audio device first (so that nothing
// pulls the mixer any more), then the renderer, the window, the font
// library and SDL itself. Whatever draws with the renderer must be gone
// before this is.
class SdlPlatform {
public:
#if defined(__ANDROID__) || defined(__IPHONEOS__)
    static constexpr bool kMobile = true;
#else
    static constexpr bool kMobile = false;
#endif

    // Starts SDL's video, event and timer subsystems (on a Linux desktop
    // without loading a compose table for typed text, which the app never
    // takes); throws std::runtime_error with SDL's reason.
    SdlPlatform();
    // Closes everything opened, in the order above.
    ~SdlPlatform();
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // Opens the audio device, pulling the mixer (which must outlive this); throws if none opens.
    void openAudio(Mixer& mixer);
    // Opens the audio device again with its larger buffer if its first seconds showed it cannot keep up.
    void keepAudioUp();
    // Opens the app's window (full screen on a phone, a window sized to the
    // display on a desktop) and a renderer for it, accelerated where it can
    // be, but on SDL's software path where there is no GPU (on a Linux
    // desktop: no GPU device node) or the accelerated renderer turns out to
    // rasterise on the CPU itself; names the renderer chosen in one line
    // on stderr; throws std::runtime_error with SDL's reason.
    void openWindow();
    // Gives the window its icon, decoded from a PNG file's bytes; throws
    // std::runtime_error when they do not decode.
    void setWindowIcon(const std::vector<std::uint8_t>& png);

    SDL_Renderer* renderer() const { return renderer_; }
    // The renderer's output size in pixels.
    void outputSize(int& w, int& h) const;
    // How pointer positions map to the stage, for the window as it is now.
    PointerMapping pointerMapping() const;

private:
    // Why this desktop can only rasterise on the CPU, known before any GL driver loads, or empty.
    static std::string cpuOnlyDesktop();
    // Why a renderer draws on the CPU (its name, or its GL renderer's), or empty for a real GPU.
    static std::string rasteriserOf(SDL_Renderer* renderer);

    std::unique_ptr<SdlAudioDevice> audio_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};
