#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assets/asset_catalogue.h"
#include "platform/asset_reader.h"
#include "platform/sdl/picture_decoder.h"

// The catalogue's pictures as textures of one renderer, decoded on a
// thread (in a given order, so the first frames' pictures come first) at
// the pixels per stage unit the output needs, and uploaded a few per frame
// as they are ready, or at once when one is drawn before its turn. When
// the output grows the pictures are decoded sharper; when it shrinks a lot
// they are decoded smaller to free the memory.
class PictureTextures {
public:
    PictureTextures(SDL_Renderer* renderer, const AssetReader& reader, const AssetCatalogue& assets);
    ~PictureTextures();
    PictureTextures(const PictureTextures&) = delete;
    PictureTextures& operator=(const PictureTextures&) = delete;

    // Starts decoding every picture, those named in order first, at (at most) the given pixels per stage unit.
    void preload(double pixelsPerUnit, std::vector<std::string> order);
    // Waits until every picture is a texture; throws naming a bad file.
    void preloadAll();
    // Decodes again when the output's scale outgrew the pictures or fell far below them; true if it did.
    bool fitScale(double pixelsPerUnit);
    // Uploads up to n pictures the decoding thread has finished.
    void uploadReady(int n);
    // The picture's texture, decoded now if it is not yet; nullptr if the catalogue has no such picture.
    SDL_Texture* get(const std::string& name);

private:
    void clear();

    SDL_Renderer* r_;
    const AssetReader& reader_;
    const AssetCatalogue& assets_;
    std::vector<std::string> order_;
    double scale_ = 0.0;  // pixels per stage unit the pictures were decoded at
    std::map<std::string, SDL_Texture*, std::less<>> textures_;
    std::unique_ptr<PictureDecoder> decoder_;
};
