#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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
    double volume = 100.0;   // 0..100
    bool muted = false;
    bool captionsVisible = true;
    std::string error;  // why the file cannot be played; empty: none
};

// The latest decoded picture in 32-bit pixels, blue, green, red, unused
// byte in memory order (SDL_PIXELFORMAT_XRGB8888 on little-endian).
struct VideoFrame {
    const std::uint8_t* pixels = nullptr;  // nullptr: no picture yet
    int width = 0, height = 0;
    std::size_t stride = 0;  // bytes per row
    bool fresh = false;      // differs from the picture the last call returned
};

// A video player engine as the app sees it: a file with its captions,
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
    // Opens a file (and its caption file, empty: none), paused at its start.
    virtual void load(const std::string& file, const std::string& captionsFile) = 0;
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
    // Shows or hides the captions.
    virtual void setCaptionsVisible(bool visible) = 0;
    // Raises the captions by a fraction of the picture's height (clear of the control bar).
    virtual void setCaptionLift(double fraction) = 0;
    // Takes in what happened since the last call (once per display frame).
    virtual void update() = 0;
    // The state as of the last update().
    virtual const VideoStatus& status() const = 0;
    // The latest picture, scaled to fit w x h pixels (letterboxed); the
    // buffer stays valid until the next call.
    virtual VideoFrame frame(int w, int h) = 0;
};
