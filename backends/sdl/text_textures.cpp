/*
 * Renders texts to textures and keeps them in texts_, with the opened fonts in fonts_. get() looks
 * a text up by its content, size, weight, opaque colour and wrapping, and on a miss renders it
 * with the font that font() supplies. The renderer must outlive this object, since clear() and the
 * destructor destroy its textures.
 */
#include "backends/sdl/text_textures.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Beyond this many texts the cache starts again: a screen needs a few dozen.
constexpr std::size_t kMaxTexts = 4000;

}  // namespace

TextTextures::TextTextures(SDL_Renderer* renderer, const AssetReader& reader) : r_(renderer)
{
    if (!TTF_WasInit() && TTF_Init() != 0)
        throw std::runtime_error(std::string("cannot start the font renderer: ") + TTF_GetError());
    // The bytes stay in members because open fonts go on reading glyphs from them; neither vector
    // may change while fonts_ holds a font.
    regular_ = reader.read("fonts/DejaVuSans.ttf");
    bold_ = reader.read("fonts/DejaVuSans-Bold.ttf");
}

TextTextures::~TextTextures()
{
    clear();
    for (auto& [k, f] : fonts_)
        TTF_CloseFont(f);
}

void TextTextures::clear()
{
    for (auto& [k, t] : texts_)
        SDL_DestroyTexture(t.texture);
    texts_.clear();
}

TTF_Font* TextTextures::font(int px, bool bold)
{
    // Sizes outside the range share the font at its limit: 2 is opened as 4.
    px = std::clamp(px, 4, 1000);
    const auto key = std::make_pair(px, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end())
        return it->second;
    auto& bytes = bold ? bold_ : regular_;
    TTF_Font* f = TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1, px);
    if (!f)
        throw std::runtime_error(std::string("cannot open the shipped font: ") + TTF_GetError());
    fonts_[key] = f;
    return f;
}

TextTextures::Entry TextTextures::get(const std::string& text, int px, bool bold, SDL_Color c, int wrapPx, Align align)
{
    const Uint8 alpha = c.a;
    // Alpha is taken out of the key: orange (255, 128, 0) gives 0xFF8000FF at alpha 64 and at
    // alpha 200, so both use one texture.
    c.a = 255;
    const std::uint32_t rgba =
        (std::uint32_t(c.r) << 24) | (std::uint32_t(c.g) << 16) | (std::uint32_t(c.b) << 8) | c.a;
    // Alignment only changes a wrapped text.
    const auto key = std::make_tuple(text, px, bold, rgba, wrapPx, wrapPx > 0 ? int(align) : 0);
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        // Checked only on a miss and before the insertion, so the map can reach 4001 entries.
        // Clearing destroys textures returned earlier, so an Entry should not be kept across
        // calls.
        if (texts_.size() > kMaxTexts)
            clear();
        TTF_Font* f = font(px, bold);
        SDL_Surface* s = nullptr;
        if (wrapPx > 0) {
            // The alignment is a setting of the font, which other texts share, so it is set again
            // before each wrapped rendering.
            TTF_SetFontWrappedAlign(f, align == Align::Left     ? TTF_WRAPPED_ALIGN_LEFT
                                       : align == Align::Centre ? TTF_WRAPPED_ALIGN_CENTER
                                                                : TTF_WRAPPED_ALIGN_RIGHT);
            s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), c, Uint32(wrapPx));
        } else {
            s = TTF_RenderUTF8_Blended(f, text.c_str(), c);
        }
        // A failed rendering is not stored, so the next call tries again.
        if (!s)
            return {};
        SDL_Texture* t = SDL_CreateTextureFromSurface(r_, s);
        it = texts_.emplace(key, Entry{t, s->w, s->h}).first;
        SDL_FreeSurface(s);
    }
    // The texture is shared by every alpha of this text, so it must be drawn before the same text
    // is fetched at another alpha.
    if (it->second.texture)
        SDL_SetTextureAlphaMod(it->second.texture, alpha);
    return it->second;
}

int TextTextures::width(const std::string& text, int px, bool bold)
{
    int w = 0, h = 0;
    // An empty text also gives -1, not 0.
    if (text.empty() || TTF_SizeUTF8(font(px, bold), text.c_str(), &w, &h) != 0)
        return -1;
    return w;
}
