/*
 * Forwards each command to a JavaScript object on the page and copies that object's state back
 * into status_ in update(). Only load() and close() touch status_ themselves, by resetting it; the
 * effect of any other command shows there after a later update(). No pixels come through here, as
 * frame() returns an empty picture.
 */
#include "platform/web/web_video_backend.h"

#include <emscripten.h>

#include <algorithm>

namespace {

// The page's side (web/web_video.js): every call goes to Module.tabuhVideo.
EM_JS(void, tabuh_video_load, (const char* file, const char* captions),
    { Module.tabuhVideo.load(UTF8ToString(file), UTF8ToString(captions)); });
EM_JS(void, tabuh_video_play, (), { Module.tabuhVideo.play(); });
EM_JS(void, tabuh_video_pause, (), { Module.tabuhVideo.pause(); });
EM_JS(void, tabuh_video_stop, (), { Module.tabuhVideo.stop(); });
EM_JS(void, tabuh_video_close, (), { Module.tabuhVideo.close(); });
// Flags cross as ints and become real booleans again through the != 0 tests.
EM_JS(void, tabuh_video_seek, (double seconds, int absolute, int exact),
    { Module.tabuhVideo.seek(seconds, absolute != 0, exact != 0); });
EM_JS(void, tabuh_video_volume, (double volume), { Module.tabuhVideo.setVolume(volume); });
EM_JS(void, tabuh_video_muted, (int muted), { Module.tabuhVideo.setMuted(muted != 0); });
EM_JS(void, tabuh_video_captions, (int visible), { Module.tabuhVideo.setCaptionsVisible(visible != 0); });
EM_JS(void, tabuh_video_lift, (double fraction), { Module.tabuhVideo.setCaptionLift(fraction); });
// Writes loaded, position, duration, paused, ended, buffering, fill, volume,
// muted and captions shown into out[0..9]; the error (or "") into error.
EM_JS(void, tabuh_video_status, (double* out, char* error, int errorSize), {
    const s = Module.tabuhVideo.status();
    const values = [
        s.loaded, s.position, s.duration, s.paused, s.ended, s.buffering, s.fill, s.volume, s.muted, s.captionsVisible
    ];
    for (let i = 0; i < values.length; ++i)
        HEAPF64[(out >> 3) + i] = Number(values[i]);
    stringToUTF8(s.error || "", error, errorSize);
});

}  // namespace

void WebVideoBackend::load(const std::string& file, const std::string& captionsFile)
{
    // Clears the previous file's position, length and error, so that none of them is reported for
    // the new file before the next update().
    status_ = VideoStatus{};
    // The page copies both strings out with UTF8ToString during the call, so the c_str() pointers
    // need not live longer.
    tabuh_video_load(file.c_str(), captionsFile.c_str());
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

// Out of range values are pulled in before they reach the page: 130 is sent as 100.
void WebVideoBackend::setVolume(double volume) { tabuh_video_volume(std::clamp(volume, 0.0, 100.0)); }

void WebVideoBackend::setMuted(bool muted) { tabuh_video_muted(muted ? 1 : 0); }

void WebVideoBackend::setCaptionsVisible(bool visible) { tabuh_video_captions(visible ? 1 : 0); }

void WebVideoBackend::setCaptionLift(double fraction) { tabuh_video_lift(std::clamp(fraction, 0.0, 0.9)); }

void WebVideoBackend::update()
{
    // The slots follow the order of the values array in tabuh_video_status; a new value needs a
    // larger array here and the same position on both sides.
    double v[10] = {};
    // stringToUTF8 counts the terminator in the size it is given, so a longer message is cut to at
    // most 511 bytes.
    char error[512] = {};
    tabuh_video_status(v, error, int(sizeof error));
    // Number() has turned true into 1 and false into 0, hence the != 0 tests on the flags.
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
    // Assigned on every update, so an empty message clears an earlier error.
    status_.error = error;
}

VideoFrame WebVideoBackend::frame(int, int) { return {}; }
