/*
 * Turns SDL's performance counter into milliseconds, with the constructor's reading as zero.
 */
#include "backends/sdl/real_clock.h"

#include <SDL.h>

RealClock::RealClock() : start_(SDL_GetPerformanceCounter()), perMs_(double(SDL_GetPerformanceFrequency()) / 1000.0) {}

double RealClock::nowMs() const { return double(SDL_GetPerformanceCounter() - start_) / perMs_; }
