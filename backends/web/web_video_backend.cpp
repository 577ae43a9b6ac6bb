/*
 * Forwards each playback command to the page's Module.tabuhVideo object and keeps only a snapshot
 * of the state found there. The commands write nothing into status_, apart from load() and
 * close(), which reset it; what the others bring about shows when update() next copies the page's
 * state over. newPicture() answers from that snapshot, while sideFile() asks the page directly.
 * Flags cross as ints and strings as pointers to UTF-8 in the program's memory, which the EM_JS
 * bodies turn into JavaScript values.
 */
#include "backends/web/web_video_backend.h"

#include <emscripten.h>

#include <algorithm>

namespace {

// The page's side (frontends/web/page/web_video.js): every call goes to Module.tabuhVideo.
EM_JS(void, tabuh_video_load, (const char* file), { Module.tabuhVideo.load(UTF8ToString(file)); });
EM_JS(void, tabuh_video_play, (), { Module.tabuhVideo.play(); });
EM_JS(void, tabuh_video_pause, (), { Module.tabuhVideo.pause(); });
EM_JS(void, tabuh_video_stop, (), { Module.tabuhVideo.stop(); });
EM_JS(void, tabuh_video_close, (), { Module.tabuhVideo.close(); });
EM_JS(void, tabuh_video_seek, (double seconds, int absolute, int exact),
    { Module.tabuhVideo.seek(seconds, absolute != 0, exact != 0); });
EM_JS(void, tabuh_video_volume, (double volume), { Module.tabuhVideo.setVolume(volume); });
EM_JS(void, tabuh_video_muted, (int muted), { Module.tabuhVideo.setMuted(muted != 0); });
EM_JS(void, tabuh_video_captions, (int visible), { Module.tabuhVideo.setCaptionsVisible(visible != 0); });
EM_JS(void, tabuh_video_speed, (double speed), { Module.tabuhVideo.setSpeed(speed); });
// A side file's state (0 waiting, 1 missing, 2 read); its length in bytes into *size.
EM_JS(int, tabuh_video_side_state, (const char* path, int* size), {
    const f = Module.tabuhVideo.sideFile(UTF8ToString(path));
    HEAP32[size >> 2] = f.state == 2 ? lengthBytesUTF8(f.text) : 0;
    return f.state;
});
// Copies a read side file's text (UTF-8, with its terminating zero) into out.
EM_JS(void, tabuh_video_side_text, (const char* path, char* out, int size),
    { stringToUTF8(Module.tabuhVideo.sideFile(UTF8ToString(path)).text, out, size); });
// Writes loaded, position, duration, paused, ended, buffering, fill, volume,
// muted, captions shown and speed into out[0..10]; the error (or "") into error.
EM_JS(void, tabuh_video_status, (double* out, char* error, int errorSize), {
    const s = Module.tabuhVideo.status();
    const values = [
        s.loaded, s.position, s.duration, s.paused, s.ended, s.buffering, s.fill, s.volume, s.muted, s.captionsVisible,
        s.speed
    ];
    for (let i = 0; i < values.length; ++i)
        HEAPF64[(out >> 3) + i] = Number(values[i]);
    stringToUTF8(s.error || "", error, errorSize);
});

}  // namespace

void WebVideoBackend::load(const std::string& file)
{
    // Drops the previous file's position, flags and error at once, without waiting for the next
    // update().
    status_ = VideoStatus{};
    tabuh_video_load(file.c_str());
}

void WebVideoBackend::play() { tabuh_video_play(); }

void WebVideoBackend::pause() { tabuh_video_pause(); }

void WebVideoBackend::stop() { tabuh_video_stop(); }

void WebVideoBackend::close()
{
    tabuh_video_close();
    status_ = VideoStatus{};
}

void WebVideoBackend::seek(double seconds, SeekMode mode, bool exact)
{
    tabuh_video_seek(seconds, mode == SeekMode::Absolute ? 1 : 0, exact ? 1 : 0);
}

// The page gets 0 to 100 whatever the caller passes: 130 goes out as 100, -5 as 0.
void WebVideoBackend::setVolume(double volume) { tabuh_video_volume(std::clamp(volume, 0.0, 100.0)); }

void WebVideoBackend::setMuted(bool muted) { tabuh_video_muted(muted ? 1 : 0); }

void WebVideoBackend::setCaptionsVisible(bool visible) { tabuh_video_captions(visible ? 1 : 0); }

void WebVideoBackend::setSpeed(double speed) { tabuh_video_speed(std::clamp(speed, 0.25, 2.0)); }

// Goes by the last update(), so a pause() changes the answer only after the next one.
bool WebVideoBackend::newPicture() const
{
    // The element's pictures are not counted here: while it plays, each frame may bring one.
    return status_.loaded && !status_.paused;
}

// Asks twice: first for the state and length, then, once the text is read, for a copy into a
// buffer of that length.
SideFile WebVideoBackend::sideFile(const std::string& path)
{
    int size = 0;
    const int state = tabuh_video_side_state(path.c_str(), &size);
    if (state == 0)
        return {SideFile::State::Waiting, ""};
    if (state != 2)
        return {};
    // stringToUTF8 counts its terminating zero in the size it is given, so a text of 5 bytes needs
    // 6 here; the resize below cuts the zero off again.
    std::string text(std::size_t(size) + 1, '\0');
    tabuh_video_side_text(path.c_str(), text.data(), size + 1);
    text.resize(std::size_t(size));
    return {SideFile::State::Read, std::move(text)};
}

void WebVideoBackend::update()
{
    // Must have as many slots as tabuh_video_status has values, in the same order: the script
    // writes them all without knowing this array's length.
    double v[11] = {};
    char error[512] = {};
    tabuh_video_status(v, error, int(sizeof error));
    status_.loaded = v[0] != 0;
    status_.positionS = v[1];
    status_.durationS = v[2];
    status_.paused = v[3] != 0;
    status_.ended = v[4] != 0;
    status_.buffering = v[5] != 0;
    status_.cacheFill = v[6];
    status_.volume = v[7];
    status_.muted = v[8] != 0;
    status_.captionsVisible = v[9] != 0;
    // A speed of 0, or the NaN that Number() makes of a missing value, fails the comparison and
    // reads as normal speed.
    status_.speed = v[10] > 0 ? v[10] : 1.0;
    status_.error = error;
}

VideoFrame WebVideoBackend::frame(int, int) { return {}; }
