#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "lesson_plan.h"

// Draws the frames of one lesson offscreen with SDL's software renderer:
// the instrument's drawing with a marker where each stroke is struck and a
// hand, beater or shake that plays it on time; beside it what the section
// teaches (the stroke's name and how to play it, the count-in, the
// pattern's pace); below, the strokes or the pattern's steps with the
// sounding one highlighted. The bottom band stays calm for the captions.
class LessonPainter {
public:
    static constexpr int kWidth = 640, kHeight = 360, kFps = 30;

    // Loads the drawing and the fonts from the built assets; throws std::runtime_error naming a bad file.
    LessonPainter(const LessonPlan& plan, const std::string& assetDir);
    ~LessonPainter();
    LessonPainter(const LessonPainter&) = delete;
    LessonPainter& operator=(const LessonPainter&) = delete;

    // Draws the frame at time t; the pixels are B, G, R, A bytes, kWidth * 4 per row.
    const std::uint8_t* paint(double t);

private:
    void text(const std::string& s, int x, int y, int size, bool bold, SDL_Color c, int align = 0, int wrap = 0);
    void box(float x, float y, float w, float h, float radius, SDL_Color c);
    void disc(float cx, float cy, float r, SDL_Color c);
    void capsule(float x0, float y0, float x1, float y1, float r, SDL_Color c);
    void ring(float cx, float cy, float r, float width, SDL_Color c);
    void drawInstrument(double t, const LessonPlan::Section& s);
    void drawMarker(int stroke, double t, bool current);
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
};
