#pragma once

#include <cstdint>

#include "platform/clock.h"

// The app's clock on a device: milliseconds since start from SDL's
// high-resolution counter.
class RealClock : public Clock {
public:
    RealClock();
    double nowMs() const override;

private:
    std::uint64_t start_;
    double perMs_;
};
