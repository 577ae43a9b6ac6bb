#pragma once

#include "platform/clock.h"

// The app's clock in a browser: the page's monotonic time
// (performance.now()), counted from the clock's creation. It goes on while
// the tab is hidden, as a desktop's clock goes on while its window is.
class WebClock : public Clock {
public:
    WebClock();
    // Milliseconds since the clock was made.
    double nowMs() const override;

private:
    double startMs_;
};
