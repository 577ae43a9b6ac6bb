/*
 * Gives milliseconds since construction, from the frame's timestamp between beginFrame() and
 * endFrame() and from the page's clock otherwise.
 */
#include "backends/web/web_clock.h"

#include <emscripten.h>

#include <algorithm>

WebClock::WebClock() : startMs_(emscripten_get_now()) {}

double WebClock::nowMs() const
{
    // A frame's timestamp can lie before the last reading: with a start of 1000 and 20 already
    // given, a frame at 1016 still reads 20, not 16.
    lastMs_ = std::max(lastMs_, (inFrame_ ? frameMs_ : emscripten_get_now()) - startMs_);
    return lastMs_;
}

void WebClock::beginFrame(double pageMs)
{
    frameMs_ = pageMs;
    inFrame_ = true;
}
