#pragma once

#include <cstdio>
#include <map>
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
    // The commands, in order: "load FILE", "play", "pause", "stop",
    // "close", "seek S relative|absolute exact|keyframe", "volume V",
    // "mute on|off", "captions on|off", "speed S". Updates and warms are counted apart.
    std::vector<std::string> commands;
    // Whether a new picture waits (what newPicture() says); a test sets it.
    bool pictureWaiting = false;
    // The side files a test provides, by path (others are missing).
    std::map<std::string, SideFile> sideFiles;
    // How many times update() and warm() were called.
    int updates = 0, warms = 0;
    // What status() reports; a test may change any of it.
    VideoStatus state;
    // The length a load reports.
    double loadDurationS = 40;
    // The reason a load reports that the file cannot be played ("": it plays).
    std::string loadError;

    void warm() override { ++warms; }
    void load(const std::string& file) override
    {
        commands.push_back("load " + file);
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
    void setSpeed(double speed) override
    {
        commands.push_back("speed " + number(speed));
        state.speed = speed;
    }
    bool newPicture() const override { return pictureWaiting; }
    SideFile sideFile(const std::string& path) override
    {
        auto it = sideFiles.find(path);
        return it == sideFiles.end() ? SideFile{} : it->second;
    }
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
