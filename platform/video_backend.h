#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

// The sound's gain (0..1) for a volume slider's position (0..100): even
// steps of loudness along the slider (a quarter of it is about -20 dB, half
// is -10 dB), the same on every platform.
inline double sliderGain(double volume) { return std::pow(std::clamp(volume / 100.0, 0.0, 1.0), 1.66); }

// What a video backend reports about its file: where playback stands and
// whether it can go on. Times are in seconds of the video.
struct VideoStatus {
    bool loaded = false;     // a file is open and its length known
    double positionS = 0.0;  // the picture's time
    double durationS = 0.0;  // the file's length (0 until loaded)
    bool paused = true;      // not advancing (by request, or stopped)
    bool ended = false;      // stands at the end of the file
    bool buffering = false;  // waiting for its cache to fill
    double cacheFill = 0.0;  // 0..1 while buffering: how full the cache is
    double volume = 100.0;   // the slider's 0..100 (see sliderGain)
    bool muted = false;
    bool captionsVisible = true;
    double speed = 1.0;    // playback rate (pitch kept)
    bool soundOut = true;  // the file's sound goes out of a speaker (a backend that plays none says not)
    std::string error;     // why the file cannot be played; empty: none
};

// The latest decoded picture in 32-bit pixels, blue, green, red, unused
// byte in memory order (SDL_PIXELFORMAT_XRGB8888 on little-endian).
struct VideoFrame {
    const std::uint8_t* pixels = nullptr;  // nullptr: no picture yet
    int width = 0, height = 0;
    std::size_t stride = 0;  // bytes per row
    bool fresh = false;      // differs from the picture the last call returned
};

// A small text file that lies beside a video (its captions or its
// chapters), as far as the backend has it.
struct SideFile {
    enum class State { Waiting, Missing, Read };
    State state = State::Missing;  // Waiting: still on its way, ask again later
    std::string text;              // the file's text once read
};

// A video player engine as the app sees it: a file,
// transport commands, its state as properties, and its pictures as a
// pixel buffer that the drawing side uploads. Every call comes from the
// app's thread; a backend that decodes on threads of its own keeps them
// behind this interface. Commands take effect asynchronously: read them
// back through status() after update().
class VideoBackend {
public:
    // How a seek's target is given.
    enum class SeekMode { Relative, Absolute };

    virtual ~VideoBackend() = default;
    // Gets ready for a file soon: a backend that is slow to start starts now, in the background.
    virtual void warm() {}
    // Opens a file, paused at its start.
    virtual void load(const std::string& file) = 0;
    // Starts or resumes playback (from the start again if it had stopped at the end).
    virtual void play() = 0;
    // Pauses where it is.
    virtual void pause() = 0;
    // Stops: paused at the file's start.
    virtual void stop() = 0;
    // Closes the file; playback ends and the picture goes.
    virtual void close() = 0;
    // Seeks by or to a number of seconds; exact lands on that time, not on a keyframe.
    virtual void seek(double seconds, SeekMode mode, bool exact) = 0;
    // Sets the volume, 0..100.
    virtual void setVolume(double volume) = 0;
    // Mutes or unmutes.
    virtual void setMuted(bool muted) = 0;
    // Turns the captions on or off (a setting kept across files; the app draws them).
    virtual void setCaptionsVisible(bool visible) = 0;
    // Sets the playback rate (1: as recorded); the pitch stays.
    virtual void setSpeed(double speed) = 0;
    // Takes in what happened since the last call (once per display frame).
    virtual void update() = 0;
    // The state as of the last update().
    virtual const VideoStatus& status() const = 0;
    // Whether a picture newer than the one frame() last returned waits to be drawn.
    virtual bool newPicture() const = 0;
    // A small text file beside the video (captions, chapters); the app
    // draws the captions itself, so a backend never shows them. By default
    // read from the file system at once.
    virtual SideFile sideFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return {};
        return {SideFile::State::Read,
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
    }
    // The latest picture, fitted to w x h pixels (letterboxed), or smaller
    // in the same shape where the video itself is smaller (the drawing side
    // stretches it into its box); the buffer stays valid until the next call.
    virtual VideoFrame frame(int w, int h) = 0;
};
