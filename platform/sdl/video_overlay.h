#pragma once

#include "platform/sdl/stage_renderer.h"
#include "video/video_players.h"

// Draws the shown video player over the stage: the backend's latest
// picture, uploaded into a streaming texture at the device's pixel size,
// and over it the control bar drawn from the bar's state (buttons with
// their on and off looks, the seek bar with its fill and handle, the
// buffering bar, the volume bar, the times, the tinted chrome with its
// outline and shadow), or the message of a lesson that cannot play. It
// reads the players' state and changes none of it.
class VideoOverlay : public StageRenderer::Overlay {
public:
    VideoOverlay(StageRenderer& stage, const VideoPlayers& players);
    ~VideoOverlay() override;
    VideoOverlay(const VideoOverlay&) = delete;
    VideoOverlay& operator=(const VideoOverlay&) = delete;

    void draw(SDL_Renderer* r, const Viewport& vp) override;

private:
    void drawPicture(SDL_Renderer* r, const Viewport& vp, const BarLayout& l);
    void drawBar(SDL_Renderer* r, const Viewport& vp, const BarLayout& l, SDL_Color tint);
    void drawMessage(const BarLayout& l, const std::string& text);
    // Filled triangle, stage coordinates.
    void triangle(SDL_Renderer* r, const Viewport& vp, double x0, double y0, double x1, double y1, double x2, double y2, SDL_Color c);
    // A rounded outline of a given thickness, stage units.
    void stroke(SDL_Renderer* r, const Viewport& vp, const Rect& box, double radius, double thickness, SDL_Color c);
    // A filled rounded box with a rim of another colour, stage units.
    void outline(const Rect& box, double radius, double thickness, SDL_Color c, SDL_Color inside);

    StageRenderer& stage_;
    const VideoPlayers& players_;
    SDL_Texture* texture_ = nullptr;
    int texW_ = 0, texH_ = 0;
};
