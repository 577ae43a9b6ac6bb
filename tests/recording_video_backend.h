#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/video_backend.h"

// A video backend that only listens, for tests of what the players do: it
// writes down every command it is sent, in order, and keeps the few flags a
// command sets (paused, muted, captions, volume) so that the players read
// back what they asked for. Nothing moves by itself: the position, the
// file's end, buffering and a failing load are whatever the test sets.
class RecordingVideoBackend : public VideoBackend {
public:
    // The commands, in order: "load FILE CAPTIONS", "play", "pause", "stop",
    // "close", "seek S relative|absolute exact|keyframe", "volume V",
    // "mute on|off", "captions on|off". Caption lifts and updates are kept apart.
    std::vector<std::string> commands;
    // Every caption lift sent, in order.
    std::vector<double> lifts;
    // How many times update() was called.
    int updates = 0;
    // What status() reports; a test may change any of it.
    VideoStatus state;
    // The length a load reports.
    double loadDurationS = 40;
    // The reason a load reports that the file cannot be played ("": it plays).
    std::string loadError;

    void load(const std::string& file, const std::string& captionsFile) override
    {
        commands.push_back("load " + file + " " + captionsFile);
        state.loaded = loadError.empty();
        state.error = loadError;
        state.durationS = state.loaded ? loadDurationS : 0;
        state.positionS = 0;
        state.paused = true;
        state.ended = false;
        state.buffering = false;
    }
    void play() override
    {
        commands.push_back("play");
        state.paused = false;
        state.ended = false;  // a play at the end starts again
    }
    void pause() override
    {
        commands.push_back("pause");
        state.paused = true;
    }
    void stop() override
    {
        commands.push_back("stop");
        state.paused = true;
    }
    void close() override
    {
        commands.push_back("close");
        state.loaded = false;
        state.error.clear();
        state.durationS = state.positionS = 0;
        state.paused = true;
        state.ended = state.buffering = false;
    }
    void seek(double seconds, SeekMode mode, bool exact) override
    {
        commands.push_back("seek " + number(seconds) + (mode == SeekMode::Relative ? " relative" : " absolute") +
                           (exact ? " exact" : " keyframe"));
    }
    void setVolume(double volume) override
    {
        commands.push_back("volume " + number(volume));
        state.volume = volume;
    }
    void setMuted(bool muted) override
    {
        commands.push_back(muted ? "mute on" : "mute off");
        state.muted = muted;
    }
    void setCaptionsVisible(bool visible) override
    {
        commands.push_back(visible ? "captions on" : "captions off");
        state.captionsVisible = visible;
    }
    void setCaptionLift(double fraction) override { lifts.push_back(fraction); }
    void update() override { ++updates; }
    const VideoStatus& status() const override { return state; }
    VideoFrame frame(int, int) override { return {}; }

    // The commands since the last call.
    std::vector<std::string> take()
    {
        auto out = std::move(commands);
        commands.clear();
        return out;
    }
    // A number as the commands write it (six significant digits).
    static std::string number(double v)
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v);
        return buf;
    }
};
