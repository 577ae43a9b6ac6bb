/*
 * Computes the letterbox's scale and margins, and undoes them for a point.
 */
#include "services/stage_fit.h"

#include <algorithm>

#include "services/stage.h"

StageFit StageFit::fit(int w, int h)
{
    StageFit v;
    // 1600 x 1200 gives min(2, 2.5) = 2 and offsets 0 and 120; the lower bound keeps toStage from
    // dividing by zero.
    v.scale = std::max(1e-3, std::min(double(w) / kStageWidth, double(h) / kStageHeight));
    v.offsetX = (w - kStageWidth * v.scale) / 2.0;
    v.offsetY = (h - kStageHeight * v.scale) / 2.0;
    return v;
}

void StageFit::toStage(double px, double py, double& sx, double& sy) const
{
    sx = (px - offsetX) / scale;
    sy = (py - offsetY) / scale;
}
