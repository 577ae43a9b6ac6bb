#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "app/app.h"
#include "platform/asset_reader.h"
#include "platform/sdl/picture_decoder.h"

// Where the 800 x 480 stage lies in an output of some pixel size: the
// largest centred fit (letterboxed), at a pixel scale of its own so that
// pictures and text are drawn at the device's resolution, not upscaled.
struct Viewport {
    double scale = 1.0;
    double offsetX = 0.0, offsetY = 0.0;

    // The viewport for an output of w x h pixels.
    static Viewport fit(int w, int h);
    // A stage rectangle in output pixels.
    SDL_FRect toPixels(const Rect& r) const;
    // An output pixel position in stage units.
    void toStage(double px, double py, double& sx, double& sy) const;
};

// Draws the app from its state: the current screen's artwork (or the
// intro), every level's container above it, and whatever is drawn over
// the stage (the video players). It never changes the app's state. Picture
// textures are decoded once, up front; text is rendered with the shipped
// font at the output's pixel size and kept until the output size changes.
class StageRenderer {
public:
    // Something drawn above the stage's containers (a video player).
    class Overlay {
    public:
        virtual ~Overlay() = default;
        // Draws into the renderer at the viewport.
        virtual void draw(SDL_Renderer* r, const Viewport& vp) = 0;
    };

    StageRenderer(SDL_Renderer* renderer, const AssetReader& reader, const App& app);
    ~StageRenderer();
    StageRenderer(const StageRenderer&) = delete;
    StageRenderer& operator=(const StageRenderer&) = delete;

    // Decodes every picture of the catalogue into a texture at (at most) the
    // given pixels per stage unit; throws naming a bad file.
    void preload(double pixelsPerUnit = AssetCatalogue::kPictureScale);
    // Waits until every picture is a texture (offscreen shots, benchmarks).
    void preloadAll();
    // Draws the whole stage into an output of w x h pixels.
    void draw(int w, int h);
    // Adds something to draw above the stage (not owned).
    void setOverlay(Overlay* overlay) { overlay_ = overlay; }

    // Draws a text into a stage box, wrapped, clipped to the box.
    void drawText(const std::string& text, const Rect& box, int pointSize, bool bold, SDL_Color color, int align, bool wrap);
    // Draws a picture asset stretched into a stage box.
    void drawPicture(const std::string& name, const Rect& box, Uint8 alpha = 255);
    // Fills a rounded rectangle given in stage units.
    void fillRoundedRect(const Rect& box, double radius, SDL_Color color);
    // The current viewport.
    const Viewport& viewport() const { return vp_; }

private:
    // How long a struck pad shows it was struck.
    static constexpr double kPadPressMs = 160;

    // The picture's texture, decoded on first use; nullptr if the catalogue has no such picture.
    SDL_Texture* texture(const std::string& name);
    // Draws the screen's artwork through the cached layer texture.
    void drawScreenLayer(const ScreenDef& screen, int w, int h);
    // Forgets the cached layer.
    void dropLayer();
    // Whether a pad of the current screen is showing its press.
    bool padPressShowing() const;
    void drawScreen(const ScreenDef& screen);
    void drawButton(const ScreenDef& screen, const ButtonDef& def, const Artwork::Button& art);
    void drawIntro(int frame);
    void drawContainers();
    // Clips drawing to a rectangle within the stage (nullptr: the whole stage).
    void clipTo(const SDL_Rect* r);
    // Draws a text box of a level (the score).
    void drawTextBox(const TextBox& t);
    // The point size at which a text box's text fits its box's width.
    int fittedPointSize(const TextBox& t);
    TTF_Font* font(int pixelSize, bool bold);
    SDL_Texture* textTexture(const std::string& text, int pixelSize, bool bold, SDL_Color color, int wrapPx, int& w, int& h);

    SDL_Renderer* r_;
    const AssetReader& reader_;
    const App& app_;
    Viewport vp_;
    Overlay* overlay_ = nullptr;
    std::map<std::string, SDL_Texture*, std::less<>> pictures_;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    struct TextEntry {
        SDL_Texture* tex;
        int w, h;
    };
    std::map<std::tuple<std::string, int, bool, Uint32, int>, TextEntry> texts_;
    double textScale_ = 0.0;  // the scale the text cache was made at
    double pictureScale_ = 0.0;  // pixels per stage unit the pictures were decoded at
    SDL_Rect stageClip_{0, 0, 0, 0};  // the stage's pixels in the output
    SDL_Texture* layer_ = nullptr;  // the current screen's artwork, drawn once
    std::string layerScreen_;       // the screen the layer holds
    std::unique_ptr<PictureDecoder> decoder_;
    std::vector<std::uint8_t> regularFont_, boldFont_;
};
