#pragma once

#include <string>

// Writes a PNG of the stage as the app draws it; the test driver's shot.
class ShotWriter {
public:
    virtual ~ShotWriter() = default;
    // Renders and writes the picture; returns an error text, empty on success.
    virtual std::string writeShot(const std::string& path, int scale) = 0;
};
