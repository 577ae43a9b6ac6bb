#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/asset_reader.h"

// Texts set in the shipped font (regular and bold) as textures of one
// renderer, at pixel sizes, kept until cleared (when the output's scale
// changes) so that a text seen before costs no new rendering. A
// translucent text (one fading in or out takes a new alpha at every frame)
// is kept among the last few only, within a budget of pixels, so a fade
// does not leave a texture behind for each of its steps.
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
    // The text's texture, broken into lines at wrapPx (0: one line); nullptr texture if it cannot be set.
    Entry get(const std::string& text, int pixelSize, bool bold, SDL_Color colour, int wrapPx, Align align);
    // The width of a text on one line at a pixel size, or -1 if it cannot be measured.
    int width(const std::string& text, int pixelSize, bool bold);
    // Forgets every texture.
    void clear();
    // The texts held as textures now.
    std::size_t size() const { return texts_.size(); }

    // Translucent texts kept at most, and their pixels in all (one more is always kept).
    static constexpr std::size_t kMaxTranslucent = 8;
    static constexpr long kTranslucentPixels = 512L * 1024L;

private:
    using Key = std::tuple<std::string, int, bool, std::uint32_t, int, int>;
    // Lets the oldest translucent texts go until those left are within the bounds.
    void trimTranslucent();

    SDL_Renderer* r_;
    std::vector<std::uint8_t> regular_, bold_;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::map<Key, Entry> texts_;
    std::deque<Key> translucent_;  // the translucent texts in texts_, oldest first
};
