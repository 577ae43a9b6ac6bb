#pragma once

// Where the 800 x 480 stage lies in an output of some pixel size: the
// largest centred fit (letterboxed), at a pixel scale of its own so that
// pictures and text are drawn at the device's resolution, not upscaled.
// Every platform's painter and pointer mapping use this one rule.
struct StageFit {
    double scale = 1.0;
    double offsetX = 0.0, offsetY = 0.0;

    // The fit for an output of w x h pixels.
    static StageFit fit(int w, int h);
    // An output pixel position in stage units.
    void toStage(double px, double py, double& sx, double& sy) const;
};
