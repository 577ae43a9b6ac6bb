#include "backends/sdl/mpv_video_backend.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace {

// Reply ids of the observed properties.
enum Observed : std::uint64_t {
    kDuration = 1,
    kTimePos,
    kPause,
    kEof,
    kPausedForCache,
    kCacheState,
    kVolume,
    kMute,
    kSubVisible,
    kSpeed,
    kVideoW,
    kVideoH,
    kAudioOutput
};

constexpr int kMaxFrameW = 1920, kMaxFrameH = 1080;
// Within this of the file's length the picture counts as standing at the
// end: after a seek past the end mpv holds the last picture, a frame short
// of the length, and clears eof-reached.
constexpr double kEndToleranceS = 0.1;
// A file whose data ends more than this before the length its index gives
// (cut short: a broken copy, a full disk) is damaged, not finished.
constexpr double kEarlyEndS = 1.0;

// A time in the video as a learner reads it: m:ss.
std::string minutes(double s)
{
    const long whole = std::max(0L, std::lround(std::floor(s)));
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

}  // namespace

MpvVideoBackend::MpvVideoBackend(const std::string& audioOutput)
{
    mpv_ = mpv_create();
    if (!mpv_)
        throw std::runtime_error("cannot start the video player (mpv_create failed)");
    const std::pair<const char*, const char*> options[] = {
        {"config", "no"},
        {"load-scripts", "no"},
        // Nor its built-in scripts: each would start a Lua interpreter of its own.
        {"load-stats-overlay", "no"},
        {"load-osd-console", "no"},
        {"load-auto-profiles", "no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"osc", "no"},
        {"ytdl", "no"},
        {"terminal", "no"},
        {"keep-open", "yes"},
        {"sub-auto", "no"},
        // The app draws the captions itself, above its control bar.
        {"sid", "no"},
        {"sub-visibility", "no"},
        {"audio-file-auto", "no"},
        {"idle", "yes"},
        {"vo", "libmpv"},
        {"hwdec", "no"},
        {"osd-level", "0"},
        {"pause", "yes"},
        // A lesson is a small local file: a few decoding threads and a
        // modest demuxer queue are plenty, and each would cost memory.
        {"vd-lavc-threads", "2"},
        {"demuxer-max-bytes", "16MiB"},
        {"demuxer-max-back-bytes", "4MiB"},
    };
    for (const auto& [k, v] : options)
        mpv_set_option_string(mpv_, k, v);
        // On a Linux desktop the lessons' sound goes to the sound server or ALSA,
        // never through SDL's audio, which the app's own mixer holds.
#if defined(__linux__) && !defined(__ANDROID__)
    const std::string output = audioOutput.empty() ? "pipewire,pulse,alsa,jack,null" : audioOutput;
#else
    const std::string output = audioOutput;
#endif
    if (!output.empty())
        mpv_set_option_string(mpv_, "ao", output.c_str());
    if (mpv_initialize(mpv_) < 0) {
        mpv_terminate_destroy(mpv_);
        throw std::runtime_error("cannot start the video player (mpv_initialize failed)");
    }
    mpv_request_log_messages(mpv_, "error");

    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_create(&render_, mpv_, params) < 0) {
        mpv_terminate_destroy(mpv_);
        throw std::runtime_error("cannot start the video player's software renderer");
    }
    mpv_render_context_set_update_callback(render_, &MpvVideoBackend::onRenderUpdate, this);

    mpv_observe_property(mpv_, kDuration, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(mpv_, kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(mpv_, kPause, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(mpv_, kEof, "eof-reached", MPV_FORMAT_FLAG);
    mpv_observe_property(mpv_, kPausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv_observe_property(mpv_, kCacheState, "cache-buffering-state", MPV_FORMAT_INT64);
    mpv_observe_property(mpv_, kVolume, "volume", MPV_FORMAT_DOUBLE);
    mpv_observe_property(mpv_, kMute, "mute", MPV_FORMAT_FLAG);
    mpv_observe_property(mpv_, kSpeed, "speed", MPV_FORMAT_DOUBLE);
    mpv_observe_property(mpv_, kVideoW, "video-params/dw", MPV_FORMAT_INT64);
    mpv_observe_property(mpv_, kVideoH, "video-params/dh", MPV_FORMAT_INT64);
    mpv_observe_property(mpv_, kAudioOutput, "current-ao", MPV_FORMAT_STRING);
}

MpvVideoBackend::~MpvVideoBackend()
{
    // The render context goes first: mpv's video output waits for it.
    mpv_render_context_free(render_);
    mpv_terminate_destroy(mpv_);
}

void MpvVideoBackend::onRenderUpdate(void* self)
{
    // Called on one of mpv's threads: only note that there is something to draw.
    static_cast<MpvVideoBackend*>(self)->redraw_.store(true);
}

void MpvVideoBackend::command(std::initializer_list<const char*> args)
{
    std::vector<const char*> argv(args);
    argv.push_back(nullptr);
    mpv_command_async(mpv_, 0, argv.data());
}

void MpvVideoBackend::setFlag(const char* name, bool value)
{
    int v = value ? 1 : 0;
    mpv_set_property_async(mpv_, 0, name, MPV_FORMAT_FLAG, &v);
}

void MpvVideoBackend::setDouble(const char* name, double value)
{
    mpv_set_property_async(mpv_, 0, name, MPV_FORMAT_DOUBLE, &value);
}

// ---- [SECTION] Transport --------------------------------------------------

void MpvVideoBackend::load(const std::string& file)
{
    const VideoStatus keep = status_;
    status_ = VideoStatus{};
    fileLoaded_ = false;
    eofReached_ = false;
    status_.volume = keep.volume;
    status_.muted = keep.muted;
    status_.captionsVisible = keep.captionsVisible;
    status_.speed = keep.speed;
    haveFrame_ = false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        command({"stop"});
        status_.error = "file not found: " + file;
        return;
    }
    // pause outlives loadfile: every file starts paused until play().
    setFlag("pause", true);
    awaitingStart_ = true;
    command({"loadfile", file.c_str(), "replace"});
}

bool MpvVideoBackend::atEnd() const
{
    return status_.durationS > 0 && status_.positionS >= status_.durationS - kEndToleranceS;
}

void MpvVideoBackend::play()
{
    if (!status_.error.empty())
        return;
    if (status_.ended || (status_.loaded && atEnd()))
        command({"seek", "0", "absolute+exact"});
    setFlag("pause", false);
}

void MpvVideoBackend::pause() { setFlag("pause", true); }

void MpvVideoBackend::stop()
{
    setFlag("pause", true);
    if (status_.loaded)
        command({"seek", "0", "absolute+exact"});
}

void MpvVideoBackend::close()
{
    setFlag("pause", true);
    command({"stop"});
    const VideoStatus keep = status_;
    status_ = VideoStatus{};
    fileLoaded_ = false;
    eofReached_ = false;
    status_.volume = keep.volume;
    status_.muted = keep.muted;
    status_.captionsVisible = keep.captionsVisible;
    status_.speed = keep.speed;
    awaitingStart_ = false;
    haveFrame_ = false;
}

void MpvVideoBackend::seek(double seconds, SeekMode mode, bool exact)
{
    if (!status_.loaded)
        return;
    const std::string amount = std::to_string(seconds);
    const char* how =
        mode == SeekMode::Relative ? (exact ? "relative+exact" : "relative") : (exact ? "absolute+exact" : "absolute");
    command({"seek", amount.c_str(), how});
}

// mpv's own volume is cubic (its gain is (volume/100)^3): the slider's
// position is turned into that scale and back.
void MpvVideoBackend::setVolume(double volume) { setDouble("volume", 100.0 * std::cbrt(sliderGain(volume))); }

void MpvVideoBackend::setMuted(bool muted) { setFlag("mute", muted); }

void MpvVideoBackend::setCaptionsVisible(bool visible)
{
    // Only a setting: mpv shows no captions, the app draws them.
    status_.captionsVisible = visible;
}

void MpvVideoBackend::setSpeed(double speed) { setDouble("speed", std::clamp(speed, 0.25, 2.0)); }

bool MpvVideoBackend::newPicture() const { return redraw_.load(); }

// ---- [SECTION] Events -----------------------------------------------------

void MpvVideoBackend::update()
{
    for (;;) {
        mpv_event* e = mpv_wait_event(mpv_, 0);
        if (e->event_id == MPV_EVENT_NONE)
            break;
        switch (e->event_id) {
        case MPV_EVENT_START_FILE:
            awaitingStart_ = false;
            break;
        case MPV_EVENT_FILE_LOADED:
            fileLoaded_ = true;
            status_.error.clear();
            break;
        case MPV_EVENT_END_FILE: {
            const auto* end = static_cast<mpv_event_end_file*>(e->data);
            if (awaitingStart_ || end->reason != MPV_END_FILE_REASON_ERROR)
                break;
            fileLoaded_ = false;
            status_.error = std::string("cannot play this file (") + mpv_error_string(end->error) + ")";
            break;
        }
        case MPV_EVENT_LOG_MESSAGE: {
            const auto* m = static_cast<mpv_event_log_message*>(e->data);
            std::fprintf(stderr, "tabuh: video: [%s] %s", m->prefix, m->text);
            break;
        }
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto* p = static_cast<mpv_event_property*>(e->data);
            const bool none = p->format == MPV_FORMAT_NONE || !p->data;
            auto flag = [&] { return !none && *static_cast<int*>(p->data) != 0; };
            auto number = [&] { return none ? 0.0 : *static_cast<double*>(p->data); };
            switch (e->reply_userdata) {
            case kDuration:
                status_.durationS = number();
                break;
            case kTimePos:
                if (!none)
                    status_.positionS = number();
                break;
            case kPause:
                pauseProperty_ = flag();
                break;
            case kEof:
                eofReached_ = flag();
                break;
            case kPausedForCache:
                status_.buffering = flag();
                break;
            case kCacheState:
                status_.cacheFill = none ? 0.0 : double(*static_cast<std::int64_t*>(p->data)) / 100.0;
                break;
            case kVolume:
                if (!none)
                    status_.volume =
                        std::round(100.0 * std::pow(std::clamp(number() / 100.0, 0.0, 1.0), 3.0 / 1.66) * 1000) / 1000;
                break;
            case kMute:
                status_.muted = flag();
                break;
            case kVideoW:
                videoW_ = none ? 0 : int(*static_cast<std::int64_t*>(p->data));
                break;
            case kVideoH:
                videoH_ = none ? 0 : int(*static_cast<std::int64_t*>(p->data));
                break;
            case kSpeed:
                if (!none)
                    status_.speed = number();
                break;
            case kAudioOutput:
                // mpv's last resort plays to nothing: no speaker, so no sound of the lesson in the room.
                soundOut_ = !none && std::string_view(*static_cast<char**>(p->data)) != "null";
                break;
            default:
                break;
            }
            break;
        }
        default:
            break;
        }
    }
    status_.soundOut = soundOut_;
    // A file counts as loaded once mpv has opened it and told its length.
    status_.loaded = fileLoaded_ && status_.durationS > 0;
    // mpv's eof-reached goes back to 0 after a seek past the end, while the
    // picture stays on the last frame: a paused player there is at the end too.
    status_.ended = status_.loaded && (eofReached_ || (pauseProperty_ && atEnd()));
    // The end of the data well before the end the file's index promises: the
    // lesson stops there with a word that its file is damaged, not the normal end.
    if (status_.loaded && eofReached_ && status_.error.empty() && status_.durationS - status_.positionS > kEarlyEndS)
        status_.error =
            "its file is damaged: it ends at " + minutes(status_.positionS) + " of " + minutes(status_.durationS);
    // At the end of a file mpv holds the last picture without setting pause.
    status_.paused = pauseProperty_ || status_.ended;
    if (!status_.buffering)
        status_.cacheFill = 0.0;
}

// ---- [SECTION] Picture ----------------------------------------------------

VideoFrame MpvVideoBackend::frame(int w, int h)
{
    if (!status_.loaded || w <= 0 || h <= 0)
        return {};
    // Never larger than the video itself (nor than full HD): scaling up is
    // left to the renderer, which stretches the picture into its box far more
    // cheaply than mpv's software scaler does.
    double cap = std::min(double(kMaxFrameW) / w, double(kMaxFrameH) / h);
    if (videoW_ > 0 && videoH_ > 0)
        cap = std::min(cap, std::max(double(videoW_) / w, double(videoH_) / h));
    if (cap < 1) {
        w = std::max(1, int(w * cap));
        h = std::max(1, int(h * cap));
    }
    bool draw = redraw_.exchange(false) && (mpv_render_context_update(render_) & MPV_RENDER_UPDATE_FRAME);
    if (w != bufW_ || h != bufH_ || !buffer_) {
        stride_ = (std::size_t(w) * 4 + 63) / 64 * 64;
        buffer_.reset(static_cast<std::uint8_t*>(std::aligned_alloc(64, stride_ * std::size_t(h))));
        if (!buffer_)
            return {};
        bufW_ = w;
        bufH_ = h;
        draw = true;
    }
    if (draw) {
        int size[2] = {w, h};
        int block = 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_SW_SIZE, size},
            {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>("bgr0")},
            {MPV_RENDER_PARAM_SW_STRIDE, &stride_},
            {MPV_RENDER_PARAM_SW_POINTER, buffer_.get()},
            {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (mpv_render_context_render(render_, params) >= 0) {
            haveFrame_ = true;
            ++framesRendered_;
        } else {
            draw = false;
        }
    }
    if (!haveFrame_)
        return {};
    return {buffer_.get(), bufW_, bufH_, stride_, draw};
}
