#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assets/asset_catalogue.h"
#include "backends/sdl/picture_decoder.h"
#include "platform/asset_reader.h"

// The catalogue's pictures as textures of one renderer, at the pixels per
// stage unit the output needs. The ones named up front (the intro's and
// the game's) are decoded on a thread in order, so the first frames'
// pictures come first, and uploaded a few per frame as they are ready; any
// other is decoded when it is first drawn. Only the pictures the current
// screen shows are kept, besides the game's and the notes' (which a level
// shows at once): the rest are let go when another screen is entered.
// When the output grows the pictures are decoded sharper; when it shrinks
// a lot they are decoded smaller to free the memory.
class PictureTextures {
public:
    PictureTextures(SDL_Renderer* renderer, const AssetReader& reader, const AssetCatalogue& assets);
    ~PictureTextures();
    PictureTextures(const PictureTextures&) = delete;
    PictureTextures& operator=(const PictureTextures&) = delete;

    // Starts decoding the pictures named, in order, at (at most) the given pixels per stage unit.
    void preload(double pixelsPerUnit, std::vector<std::string> order);
    // Takes over a decoder started earlier (before the renderer existed) for
    // those names at that output scale; it is decoded again if the output's scale differs.
    void adopt(std::unique_ptr<PictureDecoder> decoder, double pixelsPerUnit, std::vector<std::string> order);
    // The pixels per stage unit pictures are decoded at for an output's scale.
    static double scaleFor(double pixelsPerUnit);
    // Lets go of every texture but those named, those `ahead` names and the
    // game's and notes' pictures, and decodes the pictures `ahead` names (a
    // screen's one tap away) on a thread of their own, so that the screen a
    // tap leads to finds them ready. It never waits for the last call's
    // thread: a picture it decodes still is taken from it when it is done
    // (or when it is drawn), and the thread is let go once it ended.
    void keepOnly(const std::vector<std::string>& names, std::vector<std::string> ahead = {});
    // Waits until the pictures asked for ahead are decoded.
    void finishAhead();
    // The names of the pictures held as textures now.
    std::vector<std::string> held() const;
    // Waits until every picture is a texture; throws naming a bad file.
    void preloadAll();
    // Decodes again when the output's scale outgrew the pictures or fell far below them; true if it did.
    bool fitScale(double pixelsPerUnit);
    // Uploads up to n pictures the decoding thread has finished, and lets go of ahead threads that ended.
    void uploadReady(int n);
    // The ahead threads let go of by keepOnly that have not ended yet.
    std::size_t retiring() const { return retired_.size(); }
    // The picture's texture, decoded now if it is not yet; nullptr if the catalogue has no such picture.
    SDL_Texture* get(const std::string& name);

private:
    void clear();
    SDL_Texture* upload(const std::string& name, SDL_Surface* argb);
    // Whether every pixel of an ARGB surface is opaque.
    static bool isOpaque(const SDL_Surface* argb);
    // Whether a picture is one the shown screen or a screen a tap away wants.
    bool wanted(const std::string& name) const;
    // Takes what the ended retired threads decoded and is still wanted, and lets those threads go.
    void reapRetired();

    SDL_Renderer* r_;
    const AssetReader& reader_;
    const AssetCatalogue& assets_;
    std::vector<std::string> order_;
    double scale_ = 0.0;  // pixels per stage unit the pictures were decoded at
    std::map<std::string, SDL_Texture*, std::less<>> textures_;
    std::unique_ptr<PictureDecoder> decoder_;
    std::vector<std::string> aheadNames_;    // the pictures of the screens one tap away
    std::unique_ptr<PictureDecoder> ahead_;  // decodes those of them not yet textures
    std::vector<std::string> shownNames_;    // the pictures the shown screen draws
    // Ahead decoders of screens left, stopped but perhaps still decoding a
    // picture; each is let go once its thread ended.
    std::vector<std::unique_ptr<PictureDecoder>> retired_;
};
