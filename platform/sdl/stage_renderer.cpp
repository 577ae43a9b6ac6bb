/*
 * Builds a fresh draw list from the app and the players for each draw, paints it, then hands it to
 * change_ as the record of what was shown. Both draw paths leave that record, so a plain draw()
 * also counts as the last picture when drawIfChanged() next compares.
 */
#include "platform/sdl/stage_renderer.h"

#include "app/app_core.h"
#include "scene/scene_builder.h"
#include "video/video_players.h"

StageRenderer::StageRenderer(SDL_Renderer* renderer, const AssetReader& reader, const App& app)
    : app_(app), painter_(renderer, reader, app.assets())
{
}

void StageRenderer::setVideoPlayers(const VideoPlayers* players)
{
    players_ = players;
    painter_.setVideoSource(players ? &players->backend() : nullptr);
}

void StageRenderer::preload(double pixelsPerUnit)
{
    // Decoded while the intro plays: the intro's pictures first, then the
    // game's, then the screens' artwork.
    std::vector<std::string> order = AppCore::introPictures();
    for (const auto* names : {&AssetCatalogue::gamePictureNames(), &AssetCatalogue::notePictureNames()})
        order.insert(order.end(), names->begin(), names->end());
    painter_.preload(pixelsPerUnit, std::move(order));
}

void StageRenderer::draw(int w, int h)
{
    DrawList list = SceneBuilder::build(app_, players_);
    painter_.paint(list, w, h);
    // The list is moved away here, so painting has to come first.
    change_.shown(std::move(list), w, h);
}

bool StageRenderer::drawIfChanged(int w, int h, bool mustPaint)
{
    DrawList list = SceneBuilder::build(app_, players_);
    // Asked before the comparison and kept in a variable: written inside the || below, it would be
    // skipped whenever mustPaint is true.
    const bool newFrame = painter_.takeVideoFrame(list, w, h);
    if (!change_.differs(list, w, h, mustPaint || newFrame))
        return false;
    painter_.paint(list, w, h);
    change_.shown(std::move(list), w, h);
    return true;
}
