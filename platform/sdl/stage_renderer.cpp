#include "platform/sdl/stage_renderer.h"

#include "app/app_core.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>
#include "platform/sdl/palette.h"

namespace {

SDL_Color hex(const std::string& s, SDL_Color fallback)
{
    if (s.size() != 7 || s[0] != '#')
        return fallback;
    const unsigned long v = std::strtoul(s.c_str() + 1, nullptr, 16);
    return {Uint8(v >> 16), Uint8(v >> 8), Uint8(v), 255};
}


// The look of one section: its ground, its panels and its accent.
struct SectionStyle {
    SDL_Color ground, panel, accent, text;
};

SectionStyle styleOf(const std::string& section)
{
    if (section == "ensembles")
        return {{0x0F, 0x3D, 0x40, 255}, {0x1F, 0x6F, 0x6B, 255}, {0x7F, 0xCD, 0xC3, 255}, kSkin};
    if (section == "game")
        return {{0x1F, 0x24, 0x52, 255}, {0x2E, 0x3A, 0x7A, 255}, kSaffron, kSkin};
    if (section == "info")
        return {{0x2B, 0x2F, 0x3A, 255}, {0x45, 0x4B, 0x5A, 255}, {0xE8, 0x68, 0x4A, 255}, kSkin};
    if (section == "videos")
        return {{0x1B, 0x1A, 0x33, 255}, {0x57, 0x34, 0x83, 255}, {0x7B, 0x4F, 0xA8, 255}, kSkin};
    return {{0x1F, 0x24, 0x52, 255}, {0x2E, 0x3A, 0x7A, 255}, kSaffron, kSkin};
}

SDL_Color darker(SDL_Color c, double f) { return {Uint8(c.r * f), Uint8(c.g * f), Uint8(c.b * f), c.a}; }

}  // namespace

// ---- [SECTION] Viewport ----------------------------------------------------

Viewport Viewport::fit(int w, int h)
{
    Viewport v;
    v.scale = std::max(1e-3, std::min(double(w) / kStageWidth, double(h) / kStageHeight));
    v.offsetX = (w - kStageWidth * v.scale) / 2.0;
    v.offsetY = (h - kStageHeight * v.scale) / 2.0;
    return v;
}

SDL_FRect Viewport::toPixels(const Rect& r) const
{
    return {float(offsetX + r.x * scale), float(offsetY + r.y * scale), float(r.w * scale), float(r.h * scale)};
}

void Viewport::toStage(double px, double py, double& sx, double& sy) const
{
    sx = (px - offsetX) / scale;
    sy = (py - offsetY) / scale;
}

// ---- [SECTION] Resources ---------------------------------------------------

StageRenderer::StageRenderer(SDL_Renderer* renderer, const AssetReader& reader, const App& app)
    : r_(renderer), reader_(reader), app_(app)
{
    if (!TTF_WasInit() && TTF_Init() != 0)
        throw std::runtime_error(std::string("cannot start the font renderer: ") + TTF_GetError());
    regularFont_ = reader_.read("fonts/DejaVuSans.ttf");
    boldFont_ = reader_.read("fonts/DejaVuSans-Bold.ttf");
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
}

StageRenderer::~StageRenderer()
{
    dropLayer();
    for (auto& [k, t] : texts_)
        SDL_DestroyTexture(t.tex);
    for (auto& [k, f] : fonts_)
        TTF_CloseFont(f);
    for (auto& [k, t] : pictures_)
        SDL_DestroyTexture(t);
}

void StageRenderer::preload(double pixelsPerUnit)
{
    // Pictures are kept only as large as the output needs, so a phone-sized
    // window does not hold textures four times its resolution.
    pictureScale_ = std::clamp(std::ceil(pixelsPerUnit * 2.0) / 2.0, 0.5, double(AssetCatalogue::kPictureScale));
    decoder_.reset();
    for (auto& [k, t] : pictures_)
        SDL_DestroyTexture(t);
    pictures_.clear();
    dropLayer();
    // Every picture is decoded on a thread of its own, the intro's first,
    // then the game's, then the screens' artwork, while the intro plays.
    std::vector<std::string> order = AppCore::introPictures();
    for (const auto* names : {&AssetCatalogue::gamePictureNames(), &AssetCatalogue::notePictureNames()})
        order.insert(order.end(), names->begin(), names->end());
    for (const auto& n : app_.assets().pictureNames())
        if (std::find(order.begin(), order.end(), n) == order.end())
            order.push_back(n);
    decoder_ = std::make_unique<PictureDecoder>(reader_, std::move(order), pictureScale_);
}

void StageRenderer::preloadAll()
{
    for (const auto& n : app_.assets().pictureNames())
        texture(n);
}

SDL_Texture* StageRenderer::texture(const std::string& name)
{
    auto it = pictures_.find(name);
    if (it != pictures_.end())
        return it->second;
    if (!app_.assets().hasPicture(name) || !decoder_)
        return nullptr;
    SDL_Surface* argb = decoder_->take(name);
    SDL_Texture* tex = SDL_CreateTextureFromSurface(r_, argb);
    SDL_FreeSurface(argb);
    if (!tex)
        throw std::runtime_error("cannot make a texture of picture " + name + ": " + SDL_GetError());
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeBest);
    pictures_[name] = tex;
    return tex;
}

void StageRenderer::dropLayer()
{
    if (layer_)
        SDL_DestroyTexture(layer_);
    layer_ = nullptr;
    layerScreen_.clear();
}

bool StageRenderer::padPressShowing() const
{
    const ScreenDef* s = app_.shell().current();
    if (!s)
        return false;
    for (const auto& b : s->buttons) {
        if (auto at = app_.padStruckAt(b.role)) {
            const double age = app_.padClockMs() - *at;
            if (age >= 0 && age < kPadPressMs)
                return true;
        }
    }
    return false;
}

void StageRenderer::drawScreenLayer(const ScreenDef& screen, int w, int h)
{
    // A screen's artwork does not change while it is shown (but for a pad's
    // short press), so it is drawn once into a texture and copied after.
    if (padPressShowing() || !SDL_RenderTargetSupported(r_)) {
        drawScreen(screen);
        return;
    }
    int lw = 0, lh = 0;
    if (layer_)
        SDL_QueryTexture(layer_, nullptr, nullptr, &lw, &lh);
    if (!layer_ || lw != w || lh != h) {
        dropLayer();
        layer_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!layer_) {
            drawScreen(screen);
            return;
        }
    }
    if (layerScreen_ != screen.name) {
        SDL_Texture* previous = SDL_GetRenderTarget(r_);
        SDL_SetRenderTarget(r_, layer_);
        SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
        SDL_RenderClear(r_);
        drawScreen(screen);
        SDL_SetRenderTarget(r_, previous);
        layerScreen_ = std::string(screen.name);
    }
    SDL_SetTextureBlendMode(layer_, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(r_, layer_, nullptr, nullptr);
}

TTF_Font* StageRenderer::font(int px, bool bold)
{
    px = std::clamp(px, 4, 1000);
    auto key = std::make_pair(px, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end())
        return it->second;
    auto& bytes = bold ? boldFont_ : regularFont_;
    TTF_Font* f = TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1, px);
    if (!f)
        throw std::runtime_error(std::string("cannot open the shipped font: ") + TTF_GetError());
    fonts_[key] = f;
    return f;
}

SDL_Texture* StageRenderer::textTexture(const std::string& text, int px, bool bold, SDL_Color c, int wrapPx, int& w, int& h)
{
    const Uint32 rgba = (Uint32(c.r) << 24) | (Uint32(c.g) << 16) | (Uint32(c.b) << 8) | c.a;
    auto key = std::make_tuple(text, px, bold, rgba, wrapPx);
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        if (texts_.size() > 4000) {
            for (auto& [k, t] : texts_)
                SDL_DestroyTexture(t.tex);
            texts_.clear();
        }
        TTF_Font* f = font(px, bold);
        SDL_Surface* s = wrapPx > 0 ? TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), c, Uint32(wrapPx))
                                    : TTF_RenderUTF8_Blended(f, text.c_str(), c);
        if (!s)
            return nullptr;
        SDL_Texture* t = SDL_CreateTextureFromSurface(r_, s);
        it = texts_.emplace(key, TextEntry{t, s->w, s->h}).first;
        SDL_FreeSurface(s);
    }
    w = it->second.w;
    h = it->second.h;
    return it->second.tex;
}

// ---- [SECTION] Primitives --------------------------------------------------

void StageRenderer::drawText(const std::string& text, const Rect& box, int pointSize, bool bold, SDL_Color color, int align, bool wrap)
{
    if (text.empty())
        return;
    const SDL_FRect px = vp_.toPixels(box);
    const int size = int(std::lround(pointSize * vp_.scale));
    TTF_Font* f = font(size, bold);
    TTF_SetFontWrappedAlign(f, align == 0 ? TTF_WRAPPED_ALIGN_LEFT : align == 1 ? TTF_WRAPPED_ALIGN_CENTER : TTF_WRAPPED_ALIGN_RIGHT);
    int w = 0, h = 0;
    SDL_Texture* t = textTexture(text, size, bold, color, wrap ? std::max(1, int(px.w)) : 0, w, h);
    if (!t)
        return;
    float x = px.x;
    if (align == 1)
        x = px.x + (px.w - w) / 2;
    else if (align == 2)
        x = px.x + px.w - w;
    const float y = wrap ? px.y : px.y + (px.h - h) / 2;
    const SDL_Rect clip{int(std::floor(px.x)), int(std::floor(px.y)), int(std::ceil(px.w)), int(std::ceil(px.h))};
    clipTo(&clip);
    const SDL_FRect dst{std::round(x), std::round(y), float(w), float(h)};
    SDL_RenderCopyF(r_, t, nullptr, &dst);
    clipTo(nullptr);
}

void StageRenderer::drawPicture(const std::string& name, const Rect& box, Uint8 alpha)
{
    SDL_Texture* tex = texture(name);
    if (!tex)
        return;
    const auto it = pictures_.find(name);
    SDL_FRect dst = vp_.toPixels(box);
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    if (std::abs(dst.w - float(tw)) < 1.0f && std::abs(dst.h - float(th)) < 1.0f) {
        // Within a pixel of the texture's own size: drawn unscaled on whole
        // pixels, which is sharper and, on the software renderer, far cheaper.
        dst = {std::round(dst.x), std::round(dst.y), float(tw), float(th)};
    }
    if (alpha == 255) {
        SDL_SetTextureAlphaMod(it->second, 255);
        SDL_RenderCopyF(r_, it->second, nullptr, &dst);
        return;
    }
    if (alpha == 0)
        return;
    // Faded: drawn as two textured triangles whose vertex colour carries the
    // alpha. (SDL's software renderer drops blending from a scaled copy with
    // an alpha mod, which would punch see-through holes into the output.)
    const SDL_Color c{255, 255, 255, alpha};
    const SDL_Vertex v[4] = {{{dst.x, dst.y}, c, {0, 0}},
                             {{dst.x + dst.w, dst.y}, c, {1, 0}},
                             {{dst.x + dst.w, dst.y + dst.h}, c, {1, 1}},
                             {{dst.x, dst.y + dst.h}, c, {0, 1}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_SetTextureAlphaMod(it->second, 255);
    SDL_RenderGeometry(r_, it->second, v, 4, idx, 6);
}

void StageRenderer::fillRoundedRect(const Rect& box, double radius, SDL_Color c)
{
    const SDL_FRect p = vp_.toPixels(box);
    const float rad = float(std::min<double>(radius * vp_.scale, std::min(p.w, p.h) / 2));
    constexpr int kSeg = 8;
    std::vector<SDL_Vertex> v;
    const SDL_FPoint centre{p.x + p.w / 2, p.y + p.h / 2};
    const SDL_FPoint corners[4] = {{p.x + p.w - rad, p.y + rad}, {p.x + rad, p.y + rad}, {p.x + rad, p.y + p.h - rad}, {p.x + p.w - rad, p.y + p.h - rad}};
    std::vector<SDL_FPoint> ring;
    for (int q = 0; q < 4; ++q)
        for (int i = 0; i <= kSeg; ++i) {
            const double a = (q * 90.0 + 90.0 * i / kSeg) * M_PI / 180.0;
            ring.push_back({corners[q].x + rad * float(std::cos(a)), corners[q].y - rad * float(std::sin(a))});
        }
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const SDL_FPoint a = ring[i], b = ring[(i + 1) % ring.size()];
        v.push_back({centre, c, {0, 0}});
        v.push_back({a, c, {0, 0}});
        v.push_back({b, c, {0, 0}});
    }
    SDL_RenderGeometry(r_, nullptr, v.data(), int(v.size()), nullptr, 0);
}

// ---- [SECTION] Screens -----------------------------------------------------

namespace {

// A button label's two lines: the name, and an optional smaller line after a newline.
std::pair<std::string, std::string> splitLabel(const std::string& label)
{
    const auto nl = label.find('\n');
    if (nl == std::string::npos)
        return {label, {}};
    return {label.substr(0, nl), label.substr(nl + 1)};
}

SDL_Color withAlpha(SDL_Color c, double a) { return {c.r, c.g, c.b, Uint8(std::clamp(a, 0.0, 1.0) * c.a)}; }

Rect grown(const Rect& r, double by) { return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by}; }

double easeOut(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return 1 - (1 - t) * (1 - t) * (1 - t);
}

double easeInOut(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Eases out past the target and settles back: things that land with a little bounce.
double easeOutBack(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    constexpr double c = 1.6;
    return 1 + (c + 1) * std::pow(t - 1, 3) + c * std::pow(t - 1, 2);
}

constexpr SDL_Color kSubInk{0x5A, 0x64, 0x75, 255};

}  // namespace

void StageRenderer::drawButton(const ScreenDef& screen, const ButtonDef& def, const Artwork::Button& b)
{
    const SectionStyle st = styleOf(app_.artwork().screen(screen.name)->section);
    const Rect box = b.box;
    const auto [name, sub] = splitLabel(b.label);
    if (b.style == "pad") {
        // A round face (the stroke's diagram: where the head is struck) with
        // the stroke's name under it; a struck pad sinks, darkens and glows.
        double press = 0;
        if (auto at = app_.padStruckAt(def.role)) {
            const double age = app_.padClockMs() - *at;
            if (age >= 0 && age < 180)
                press = 1.0 - age / 180.0;
        }
        const double side = std::min(box.w, box.h - 44);
        const Rect face{box.x + (box.w - side) / 2, box.y, side, side};
        fillRoundedRect({face.x + 3, face.y + 7, face.w, face.h}, side / 2, kShadow);
        if (press > 0)
            fillRoundedRect(grown(face, 4 + 8 * (1 - press)), side / 2 + 12, withAlpha(kSaffron, 0.55 * press));
        const Rect head = grown(face, -4 * press);
        if (!b.icon.empty())
            drawPicture(b.icon, head);
        else
            fillRoundedRect(head, head.h / 2, kSkin300);
        if (press > 0)
            fillRoundedRect(grown(head, -side * 0.04), head.h / 2, {0x1B, 0x1A, 0x33, Uint8(70 * press)});
        drawText(name, {box.x - 10, face.y + side + 4, box.w + 20, 24}, 22, true, st.text, 1, false);
        if (!sub.empty())
            drawText(sub, {box.x - 10, face.y + side + 26, box.w + 20, 18}, 14, false, withAlpha(st.accent, 1.0), 1, false);
        return;
    }
    SDL_Color face = kSkin, text = kInk;
    double alpha = 1.0;
    if (b.style == "primary") {
        face = kSaffron;
    } else if (b.style == "nav" || b.style == "inert") {
        face = st.panel;
        text = kSkin;
        if (b.style == "inert")
            alpha = 0.4;  // does nothing: shown faded
    }
    if (alpha == 1.0)
        fillRoundedRect({box.x + 2, box.y + 4, box.w, box.h}, 14, kShadow);
    fillRoundedRect(box, 14, withAlpha(face, alpha));
    if (b.style == "tile" && !b.icon.empty()) {
        // A light card: the picture, the name, and under it a smaller line.
        const double labelH = sub.empty() ? 28 : 44;
        const double side = std::min(box.w - 16, box.h - labelH - 8);
        drawPicture(b.icon, {box.x + (box.w - side) / 2, box.y + 6, side, side});
        const double ly = box.y + box.h - labelH;
        drawText(name, {box.x + 4, ly, box.w - 8, 24}, 16, true, text, 1, false);
        if (!sub.empty())
            drawText(sub, {box.x + 4, ly + 20, box.w - 8, 20}, 13, false, kSubInk, 1, false);
    } else if (!b.icon.empty()) {
        const double side = std::min(40.0, box.h - 16);
        const bool labelled = !name.empty();
        const double iconX = labelled ? box.x + 12 : box.x + (box.w - side) / 2;
        drawPicture(b.icon, {iconX, box.y + (box.h - side) / 2, side, side}, Uint8(255 * alpha));
        if (labelled)
            drawText(name, {box.x + 16 + side, box.y, box.w - 24 - side, box.h}, 20, true, withAlpha(text, alpha), 0, false);
    } else {
        drawText(name, {box.x + 8, box.y, box.w - 16, box.h}, 20, true, withAlpha(text, alpha), 1, false);
    }
}

void StageRenderer::drawScreen(const ScreenDef& screen)
{
    const Artwork::Screen* art = app_.artwork().screen(screen.name);
    if (!art)
        return;
    const SectionStyle st = styleOf(art->section);
    fillRoundedRect({0, 0, kStageWidth, kStageHeight}, 0, st.ground);
    if (!art->background.empty())
        drawPicture(art->background, {0, 0, kStageWidth, kStageHeight});
    if (art->video.w > 0 && art->video.h > 0) {
        // A frame around the player's area; the player draws inside it.
        fillRoundedRect({art->video.x + 3, art->video.y + 8, art->video.w, art->video.h}, 12, kShadow);
        fillRoundedRect(grown(art->video, 6), 12, darker(st.panel, 0.8));
        fillRoundedRect(art->video, 2, kInk);
    }
    if (!art->title.empty())
        drawText(art->title, {24, 14, 752, 48}, 30, true, st.text, 1, false);
    for (const auto& img : art->images)
        drawPicture(img.name, img.box);
    for (const auto& t : art->texts) {
        const int align = t.align == "center" ? 1 : t.align == "right" ? 2 : 0;
        drawText(t.text, t.box, t.size, t.bold, hex(t.color, st.text), align, true);
    }
    for (const auto& def : screen.buttons) {
        auto it = art->buttons.find(def.role);
        if (it != art->buttons.end())
            drawButton(screen, def, it->second);
    }
}

void StageRenderer::drawIntro(int frame)
{
    // A drum is struck and rings out; the ten instruments arrive one by one
    // under the app's name; then the name glides up to its place on the
    // main menu, the instruments step aside and the menu fades in around the
    // name, so that the last frames are the menu's own first look.
    const double f = frame;
    const double glide = easeInOut((f - 104) / 28.0);   // name and line move to the menu's places
    const double menuIn = easeOut((f - 130) / 20.0);   // once the name is in place; all menu from frame 150
    const SectionStyle st = styleOf("shell");
    const ScreenDef* menu = ScreenMap::find("MainMenu");
    if (menuIn > 0 && menu) {
        drawScreen(*menu);
        drawPicture("bg_shell", {0, 0, kStageWidth, kStageHeight}, Uint8(std::lround(255 * (1 - menuIn))));
    } else {
        fillRoundedRect({0, 0, kStageWidth, kStageHeight}, 0, st.ground);
        drawPicture("bg_shell", {0, 0, kStageWidth, kStageHeight});
    }

    // The struck drum: it springs in, rings (two ripples) and gives way to the name.
    const double drumIn = easeOutBack(f / 26.0);
    const double drumOut = easeOut((f - 40) / 22.0);
    if (drumOut < 1) {
        for (int k = 0; k < 2; ++k) {
            const double t = std::clamp((f - 14 - k * 10) / 36.0, 0.0, 1.0);
            if (t > 0 && t < 1) {
                const double r = 110 + 230 * easeOut(t);
                fillRoundedRect({400 - r, 200 - r, 2 * r, 2 * r}, r, withAlpha(kSaffron, 0.16 * (1 - t)));
            }
        }
        const double side = 210 * (0.25 + 0.75 * drumIn) * (1 - 0.3 * drumOut);
        drawPicture("inst_rebana", {400 - side / 2, 200 - side / 2 - 40 * drumOut, side, side},
                    Uint8(255 * std::clamp(f / 8.0, 0.0, 1.0) * (1 - drumOut)));
    }

    // The ten instruments arrive one by one on a gentle arc, then step down and away.
    static const char* kInstruments[] = {"inst_rebana", "inst_ketipung", "inst_balasik", "inst_tamborin", "inst_icik",
                                         "inst_marawis", "inst_tam", "inst_jidor", "inst_bassteal", "inst_basbanjari"};
    for (int i = 0; i < 10; ++i) {
        const double t = easeOutBack((f - 30 - i * 6) / 22.0);
        const double fade = std::clamp((f - 30 - i * 6) / 8.0, 0.0, 1.0) * (1 - glide);
        if (t <= 0 || fade <= 0)
            continue;
        const double u = (i - 4.5) / 4.5;
        const double side = 70;
        const double x = 400 + u * 340 - side / 2;
        const double y = 300 + 26 * u * u + (1 - t) * 220 + glide * 110;
        drawPicture(kInstruments[i], {x, y, side, side}, Uint8(255 * fade));
    }

    // The name: it grows in at the centre, then glides to the menu's logo
    // (centred at y 84); the line under it follows to the menu's line (y 140).
    const double logoIn = easeOutBack((f - 44) / 26.0);
    if (logoIn > 0) {
        const double s = 0.6 + 0.4 * logoIn;
        const double cy = 160 + (84 - 160) * glide;
        const double w = 360 * s, h = 120 * s;
        drawPicture("logo", {400 - w / 2, cy - h / 2, w, h},
                    Uint8(255 * std::clamp((f - 44) / 10.0, 0.0, 1.0) * (1 - menuIn)));
    }
    const double tagIn = easeOut((f - 78) / 20.0);
    if (tagIn * (1 - menuIn) > 0.004) {
        const double y = 226 + (140 - 226) * glide;
        drawText("Learn the instruments of the frame-drum ensemble", {40, y + 10 * (1 - tagIn), 720, 28}, 18, false,
                 withAlpha(st.text, tagIn * (1 - menuIn)), 1, true);  // wrapped, as the menu draws it
    }
}

int StageRenderer::fittedPointSize(const TextBox& t)
{
    // A score wider than its box would lose its last digits to the clip
    // ("3500" read as "350"): the text is set smaller until it fits.
    const int px = int(std::lround(t.pointSize() * vp_.scale));
    int w = 0, h = 0;
    if (t.text().empty() || TTF_SizeUTF8(font(px, t.bold()), t.text().c_str(), &w, &h) != 0)
        return t.pointSize();
    const double boxW = t.box().w * vp_.scale;
    if (w <= boxW)
        return t.pointSize();
    return std::max(1, int(std::floor(t.pointSize() * boxW / w)));
}

void StageRenderer::clipTo(const SDL_Rect* r)
{
    SDL_Rect clip = stageClip_;
    if (r && !SDL_IntersectRect(r, &stageClip_, &clip))
        clip = {stageClip_.x, stageClip_.y, 0, 0};
    SDL_RenderSetClipRect(r_, &clip);
}

void StageRenderer::drawTextBox(const TextBox& t)
{
    const std::string& text = t.text();
    const int size = fittedPointSize(t);
    const bool number = !text.empty() && text.find_first_not_of("-0123456789") == std::string::npos;
    if (!number) {
        drawText(text, t.box(), size, t.bold(), kSkin, 0, false);
        return;
    }
    // A score changes at every catch: its digits are set once per size and
    // put side by side, so the frame of a catch renders no new text.
    const SDL_FRect px = vp_.toPixels(t.box());
    const int pixels = int(std::lround(size * vp_.scale));
    const SDL_Rect clip{int(std::floor(px.x)), int(std::floor(px.y)), int(std::ceil(px.w)), int(std::ceil(px.h))};
    clipTo(&clip);
    float x = std::round(px.x);
    for (char ch : text) {
        int w = 0, h = 0;
        SDL_Texture* glyph = textTexture(std::string(1, ch), pixels, t.bold(), kSkin, 0, w, h);
        if (!glyph)
            continue;
        const SDL_FRect dst{x, std::round(px.y + (px.h - h) / 2), float(w), float(h)};
        SDL_RenderCopyF(r_, glyph, nullptr, &dst);
        x += float(w);
    }
    clipTo(nullptr);
}

void StageRenderer::drawContainers()
{
    for (const auto& c : app_.stage().containers()) {
        for (const auto& node : c->children()) {
            if (auto* p = dynamic_cast<const Picture*>(node.get()))
                drawPicture(p->asset(), p->bounds());
            else if (auto* t = dynamic_cast<const TextBox*>(node.get()))
                drawTextBox(*t);
        }
    }
}

void StageRenderer::draw(int w, int h)
{
    vp_ = Viewport::fit(w, h);
    if ((vp_.scale > pictureScale_ * 1.01 && pictureScale_ < AssetCatalogue::kPictureScale) ||
        vp_.scale * 2 < pictureScale_)
        preload(vp_.scale);  // the output grew (decode sharper) or shrank a lot (free the memory)
    if (vp_.scale != textScale_)
        dropLayer();
    if (decoder_) {
        // Upload what the decoding thread has finished, a few per frame.
        int n = 0;
        for (const auto& name : decoder_->ready())
            if (n++ < 4)
                texture(name);
    }
    if (vp_.scale != textScale_) {
        for (auto& [k, t] : texts_)
            SDL_DestroyTexture(t.tex);
        texts_.clear();
        textScale_ = vp_.scale;
    }
    SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
    SDL_RenderClear(r_);
    // Nothing is drawn into the bars beside the stage (a catcher at the
    // stage's right edge reaches past it).
    const SDL_FRect stage = vp_.toPixels({0, 0, kStageWidth, kStageHeight});
    stageClip_ = {int(std::floor(stage.x)), int(std::floor(stage.y)), int(std::ceil(stage.w)), int(std::ceil(stage.h))};
    clipTo(nullptr);
    if (auto f = app_.introFrame()) {
        drawIntro(*f);
    } else if (const ScreenDef* s = app_.shell().current()) {
        drawScreenLayer(*s, w, h);
    }
    drawContainers();
    if (overlay_)
        overlay_->draw(r_, vp_);
    SDL_RenderSetClipRect(r_, nullptr);
}
