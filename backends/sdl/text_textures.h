#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/asset_reader.h"

// Texts set in the shipped font (regular and bold) as textures of one
// renderer, at pixel sizes, kept until cleared (when the output's scale
// changes) so that a text seen before costs no new rendering. A
// translucent text is its opaque texture drawn at the colour's alpha, so
// a text fading in or out (a new alpha at every frame) is set once, not
// once for each step of its fade.
class TextTextures {
public:
    // A text's texture and its size in pixels.
    struct Entry {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
    };
    // How a wrapped text's lines sit across its width.
    enum class Align { Left, Centre, Right };

    // Reads the shipped fonts; throws if the font renderer cannot start.
    TextTextures(SDL_Renderer* renderer, const AssetReader& reader);
    ~TextTextures();
    TextTextures(const TextTextures&) = delete;
    TextTextures& operator=(const TextTextures&) = delete;

    // The font at a pixel size; throws if the shipped font cannot be opened.
    TTF_Font* font(int pixelSize, bool bold);
    // The text's texture, broken into lines at wrapPx (0: one line), its
    // alpha mod set to the colour's alpha for the copy that follows; nullptr
    // texture if it cannot be set.
    Entry get(const std::string& text, int pixelSize, bool bold, SDL_Color colour, int wrapPx, Align align);
    // The width of a text on one line at a pixel size, or -1 if it cannot be measured.
    int width(const std::string& text, int pixelSize, bool bold);
    // Forgets every texture.
    void clear();
    // The texts held as textures now.
    std::size_t size() const { return texts_.size(); }

private:
    SDL_Renderer* r_;
    std::vector<std::uint8_t> regular_, bold_;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::map<std::tuple<std::string, int, bool, std::uint32_t, int, int>, Entry> texts_;
};
