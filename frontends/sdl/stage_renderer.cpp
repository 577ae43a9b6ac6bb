#include "frontends/sdl/stage_renderer.h"

#include <algorithm>

#include "app/app_core.h"
#include "looks/scene_builder.h"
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

std::vector<std::string> StageRenderer::preloadOrder()
{
    // The intro's pictures first (its last frames are the main menu's), then the game's.
    std::vector<std::string> order = AppCore::introPictures();
    for (const auto* names : {&AssetCatalogue::gamePictureNames(), &AssetCatalogue::notePictureNames()})
        order.insert(order.end(), names->begin(), names->end());
    return order;
}

void StageRenderer::preload(double pixelsPerUnit) { painter_.preload(pixelsPerUnit, preloadOrder()); }

std::unique_ptr<PictureDecoder> StageRenderer::startDecoding(const AssetReader& reader, double expectedPixelsPerUnit)
{
    return std::make_unique<PictureDecoder>(reader, preloadOrder(), PictureTextures::scaleFor(expectedPixelsPerUnit));
}

void StageRenderer::adopt(std::unique_ptr<PictureDecoder> decoder, double expectedPixelsPerUnit)
{
    painter_.adopt(std::move(decoder), expectedPixelsPerUnit, preloadOrder());
}

void StageRenderer::paint(DrawList list, int w, int h, bool mayPaintPart)
{
    // A screen just entered lets go of the last one's pictures (and of those
    // decoded ahead for its neighbours that this one does not want) before
    // its first paint makes its own, so both are never held at once.
    const long entries = app_.shell().entries();
    if (entries != entriesKept_ && !app_.introFrame()) {
        painter_.keepPicturesOf(list, decodeAhead_ ? app_.picturesOneTapAway() : std::vector<std::string>{});
        entriesKept_ = entries;
    }
    painter_.paint(list, w, h, mayPaintPart);
    change_.shown(std::move(list), w, h);
}

void StageRenderer::draw(int w, int h) { paint(SceneBuilder::build(app_, players_), w, h, false); }

bool StageRenderer::drawIfChanged(int w, int h, bool mustPaint)
{
    DrawList list = SceneBuilder::build(app_, players_);
    const bool newFrame = painter_.takeVideoFrame(list, w, h);
    if (!change_.differs(list, w, h, mustPaint || newFrame))
        return false;
    paint(std::move(list), w, h, !mustPaint && !newFrame);
    return true;
}
