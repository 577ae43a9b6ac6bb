#pragma once

#include <string>

#include "platform/video_backend.h"

// The video backend of the browser build: it drives the page's <video>
// element (frontends/web/page/web_video.js, reached as Module.tabuhVideo) and reads its
// state back once a frame. A lesson is fetched when its screen loads it,
// in the format the browser plays (WebM with VP9/Opus, else MP4 with
// H.264/AAC); the files beside it (captions, chapters) are fetched by the
// page when asked for and handed over as text, for the app to draw. The page
// paints the element's picture into the draw list's video box itself, so
// frame() hands out no pixels.
class WebVideoBackend : public VideoBackend {
public:
    void load(const std::string& file) override;
    void play() override;
    void pause() override;
    void stop() override;
    void close() override;
    void seek(double seconds, SeekMode mode, bool exact) override;
    void setVolume(double volume) override;
    void setMuted(bool muted) override;
    void setCaptionsVisible(bool visible) override;
    void setSpeed(double speed) override;
    void update() override;
    const VideoStatus& status() const override { return status_; }
    bool newPicture() const override;
    // Fetched by the page; Waiting until it has it.
    SideFile sideFile(const std::string& path) override;
    // No pixels: the page draws the <video> element's picture into the video box.
    VideoFrame frame(int w, int h) override;

private:
    VideoStatus status_;
};
