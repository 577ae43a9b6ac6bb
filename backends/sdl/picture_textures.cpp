#include "backends/sdl/picture_textures.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

PictureTextures::PictureTextures(SDL_Renderer* renderer, const AssetReader& reader, const AssetCatalogue& assets)
    : r_(renderer), reader_(reader), assets_(assets)
{
}

PictureTextures::~PictureTextures() { clear(); }

void PictureTextures::clear()
{
    retired_.clear();
    ahead_.reset();
    decoder_.reset();
    for (auto& [k, t] : textures_)
        SDL_DestroyTexture(t);
    textures_.clear();
}

double PictureTextures::scaleFor(double pixelsPerUnit)
{
    // Pictures are kept only as large as the output needs, so a phone-sized
    // window does not hold textures four times its resolution; at the
    // output's own scale, so that a picture shown at its natural size is
    // copied pixel for pixel (no scaling, no sized copy beside it).
    return std::clamp(pixelsPerUnit, 0.5, double(AssetCatalogue::kPictureScale));
}

void PictureTextures::preload(double pixelsPerUnit, std::vector<std::string> order)
{
    scale_ = scaleFor(pixelsPerUnit);
    clear();
    std::erase_if(order, [&](const std::string& n) { return !assets_.hasPicture(n); });
    order_ = order;
    decoder_ = std::make_unique<PictureDecoder>(reader_, std::move(order), scale_);
}

void PictureTextures::adopt(std::unique_ptr<PictureDecoder> decoder, double pixelsPerUnit,
    std::vector<std::string> order)
{
    clear();
    scale_ = scaleFor(pixelsPerUnit);
    order_ = std::move(order);
    decoder_ = std::move(decoder);
}

void PictureTextures::keepOnly(const std::vector<std::string>& names, std::vector<std::string> ahead)
{
    std::erase_if(ahead, [&](const std::string& n) { return !assets_.hasPicture(n); });
    auto listed = [](const std::vector<std::string>& list, const std::string& n) {
        return std::find(list.begin(), list.end(), n) != list.end();
    };
    auto kept = [&](const std::string& n) {
        const std::vector<std::string>* lists[] = {&names, &ahead, &AssetCatalogue::gamePictureNames(),
            &AssetCatalogue::notePictureNames()};
        for (const auto* list : lists)
            if (listed(*list, n))
                return true;
        return false;
    };
    // What the last screen's neighbours had ready and this one's still want
    // is kept as a texture; their thread stops after the picture in hand,
    // which is not waited for.
    if (ahead_) {
        for (const auto& n : ahead_->ready())
            if (kept(n) && !textures_.contains(n))
                upload(n, ahead_->take(n));
        ahead_->stop();
        retired_.push_back(std::move(ahead_));
    }
    shownNames_ = names;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (kept(it->first)) {
            ++it;
            continue;
        }
        SDL_DestroyTexture(it->second);
        it = textures_.erase(it);
    }
    if (decoder_)
        decoder_->drop(kept);
    auto retiredHas = [&](const std::string& n) {
        return std::any_of(retired_.begin(), retired_.end(), [&](const auto& d) { return d->has(n); });
    };
    std::vector<std::string> missing;
    for (const auto& n : ahead)
        if (!textures_.contains(n) && !listed(missing, n) && !(decoder_ && listed(decoder_->ready(), n)) &&
            !retiredHas(n))
            missing.push_back(n);
    aheadNames_ = std::move(ahead);
    reapRetired();
    if (!missing.empty())
        ahead_ = std::make_unique<PictureDecoder>(reader_, std::move(missing), scale_);
}

bool PictureTextures::wanted(const std::string& name) const
{
    for (const auto* list : {&shownNames_, &aheadNames_})
        if (std::find(list->begin(), list->end(), name) != list->end())
            return true;
    return false;
}

void PictureTextures::reapRetired()
{
    std::erase_if(retired_, [&](const std::unique_ptr<PictureDecoder>& d) {
        if (!d->idle())
            return false;
        for (const auto& n : d->ready())
            if (wanted(n) && !textures_.contains(n))
                upload(n, d->take(n));
        return true;  // its threads ended: letting it go waits for nothing
    });
}

void PictureTextures::finishAhead()
{
    if (ahead_)
        ahead_->finish();
}

std::vector<std::string> PictureTextures::held() const
{
    std::vector<std::string> out;
    for (const auto& [n, t] : textures_)
        out.push_back(n);
    return out;
}

void PictureTextures::preloadAll()
{
    for (const auto& n : assets_.pictureNames())
        get(n);
}

bool PictureTextures::fitScale(double pixelsPerUnit)
{
    if ((pixelsPerUnit > scale_ * 1.01 && scale_ < AssetCatalogue::kPictureScale) || pixelsPerUnit * 2 < scale_) {
        preload(pixelsPerUnit, order_);
        return true;
    }
    return false;
}

void PictureTextures::uploadReady(int n)
{
    reapRetired();
    if (!decoder_)
        return;
    int done = 0;
    for (const auto& name : decoder_->ready())
        if (done++ < n)
            get(name);
}

SDL_Texture* PictureTextures::get(const std::string& name)
{
    auto it = textures_.find(name);
    if (it != textures_.end())
        return it->second;
    if (!assets_.hasPicture(name) || !decoder_)
        return nullptr;
    // From the thread that decodes it or has it ready (waiting for that
    // picture alone, sooner done than decoding it here), else decoded here.
    PictureDecoder* from = decoder_.get();
    if (ahead_ && std::find(ahead_->names().begin(), ahead_->names().end(), name) != ahead_->names().end())
        from = ahead_.get();
    else
        for (const auto& d : retired_)
            if (d->has(name)) {
                from = d.get();
                break;
            }
    return upload(name, from->take(name));
}

bool PictureTextures::isOpaque(const SDL_Surface* argb)
{
    if (argb->format->format != SDL_PIXELFORMAT_ARGB8888)
        return false;
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
        Uint32 all = 0xFF000000u;
        for (int x = 0; x < argb->w; ++x)
            all &= row[x];
        if ((all & 0xFF000000u) != 0xFF000000u)
            return false;
    }
    return true;
}

SDL_Texture* PictureTextures::upload(const std::string& name, SDL_Surface* argb)
{
    SDL_Texture* tex = SDL_CreateTextureFromSurface(r_, argb);
    const bool opaque = tex && isOpaque(argb);
    SDL_FreeSurface(argb);
    if (!tex)
        throw std::runtime_error("cannot make a texture of picture " + name + ": " + SDL_GetError());
    // A picture with no see-through pixel is copied, not blended: the same
    // pixels, and on the software renderer far cheaper (a screen's ground).
    SDL_SetTextureBlendMode(tex, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeBest);
    textures_[name] = tex;
    return tex;
}
