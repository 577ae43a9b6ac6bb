#include "backends/web/web_clock.h"

#include <emscripten.h>

WebClock::WebClock() : startMs_(emscripten_get_now()) {}

double WebClock::nowMs() const { return emscripten_get_now() - startMs_; }
