#pragma once

#include "platform/clock.h"

// The app's clock in a browser: the page's monotonic time
// (performance.now()), counted from the clock's creation. It goes on while
// the tab is hidden, as a desktop's clock goes on while its window is.
// During an animation frame it reads the frame's own time (the browser's
// timestamp of the display frame), so that the frames' readings are as
// even as the display's however late the page's thread runs them; it never
// reads earlier than it did before.
class WebClock : public Clock {
public:
    WebClock();
    // Milliseconds since the clock was made.
    double nowMs() const override;
    // Reads pageMs (on the page's clock, as performance.now()) until endFrame().
    void beginFrame(double pageMs);
    // Reads the page's clock again.
    void endFrame() { inFrame_ = false; }

private:
    double startMs_;
    double frameMs_ = 0;
    bool inFrame_ = false;
    mutable double lastMs_ = 0;  // the latest reading given
};
