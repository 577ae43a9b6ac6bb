#pragma once

#include <string>

#include "frontends/sdl/offscreen_shot.h"
#include "sim/shot_writer.h"

// The driver's shots, drawn by the app's own renderer offscreen.
class OffscreenShotWriter : public ShotWriter {
public:
    explicit OffscreenShotWriter(OffscreenShot& shot) : shot_(shot) {}
    std::string writeShot(const std::string& path, int scale) override { return shot_.write(path, scale); }

private:
    OffscreenShot& shot_;
};
