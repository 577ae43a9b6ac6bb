#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <tuple>

#include "lesson_plan.h"

// Draws the frames of one lesson offscreen with SDL's software renderer:
// the instrument's drawing with the hand that holds it, a marker where each
// stroke is struck and the hand (in that stroke's own shape), mallet or
// shake that plays it on time, staying on the skin for a damped stroke and
// lifting off for an open one; beside it what the section teaches (the
// stroke's name, hand shape, place and the hits counted, the count-in, the
// pattern's pace); below, the strokes or the pattern's steps with the
// sounding one highlighted. Nothing is drawn in the bottom quarter but its
// plain ground: the player sets the captions there.
class LessonPainter {
public:
    static constexpr int kWidth = 640, kHeight = 360, kFps = 30;
    static constexpr int kBandTop = kHeight * 3 / 4;  // the captions' band: from here down

    // Loads the drawing (picture, or else the lesson's own from the built assets) and the fonts; throws
    // std::runtime_error naming a bad file.
    LessonPainter(const LessonPlan& plan, const std::string& assetDir, const std::string& picture = "");
    ~LessonPainter();
    LessonPainter(const LessonPainter&) = delete;
    LessonPainter& operator=(const LessonPainter&) = delete;

    // Draws the frame at time t; the pixels are B, G, R, A bytes, kWidth * 4 per row.
    const std::uint8_t* paint(double t);
    // Draws one hand shape alone on the plain ground, on the skin at the frame's middle (to tell the shapes apart).
    const std::uint8_t* paintHand(Hand hand);
    // How far a stroke's hand is off the skin (0: on it, 1: away), given the time since its last hit and until its
    // next: it comes down over the last 0.3 s, and lifts at once after an open stroke, after 0.55 s after a damped one.
    static double liftAt(Ring ring, double sinceHitS, double untilHitS);

private:
    // Draws the whole frame at time t (or, while recording, only notes what it would draw).
    void compose(double t);
    // While recording, appends a drawing call's values to the frame's log and returns true.
    bool noted(std::initializer_list<float> values, SDL_Color c, const std::string& s = "");
    void triangle(SDL_FPoint a, SDL_FPoint b, SDL_FPoint c, SDL_Color colour);
    void picture(double angle);
    void clip(const SDL_Rect* area);
    void text(const std::string& s, int x, int y, int size, bool bold, SDL_Color c, int align = 0, int wrap = 0);
    void box(float x, float y, float w, float h, float radius, SDL_Color c);
    void disc(float cx, float cy, float r, SDL_Color c);
    void capsule(float x0, float y0, float x1, float y1, float r, SDL_Color c);
    void ring(float cx, float cy, float r, float width, SDL_Color c);
    void drawInstrument(double t, const LessonPlan::Section& s);
    void drawMarker(int stroke, double t, bool current);
    // A hand of the given shape whose contact point is at (px, py), lifted by lift (0: on the skin, 1: away);
    // the other hand comes in from the other side.
    void drawHand(Hand hand, float px, float py, double lift, bool flash, bool otherHand = false);
    // The hand that holds or steadies the instrument, at its place on the (rotated) drawing.
    void drawHoldingHand(double angle, bool tagged);
    void tag(const std::string& s, float x, float y);
    // The drawing's point (in its 0..240 units) on the frame, turned with the drawing by angle degrees.
    SDL_FPoint onDrawing(double x, double y, double angle = 0) const;
    // How far the drawing is turned by a shake at time t, in degrees.
    double shakeAngle(double t) const;
    void drawPanel(double t, const LessonPlan::Section& s);
    void drawRow(double t, const LessonPlan::Section& s);
    // The time since the stroke last sounded (large if never).
    double sinceHit(int stroke, double t) const;
    // The time until the stroke next sounds (large if never).
    double untilHit(int stroke, double t) const;
    TTF_Font* font(int size, bool bold);

    const LessonPlan& plan_;
    std::string assetDir_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* r_ = nullptr;
    SDL_Texture* drawing_ = nullptr;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    struct Cached {
        SDL_Texture* tex;
        int w, h;
    };
    std::map<std::tuple<std::string, int, bool, std::uint32_t, int>, Cached> texts_;
    bool recording_ = false;
    std::string log_, lastLog_;  // this frame's drawing calls and the last drawn frame's
};
