#include "platform/sdl/stage_renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

SDL_Color hex(const std::string& s, SDL_Color fallback)
{
    if (s.size() != 7 || s[0] != '#')
        return fallback;
    const unsigned long v = std::strtoul(s.c_str() + 1, nullptr, 16);
    return {Uint8(v >> 16), Uint8(v >> 8), Uint8(v), 255};
}

constexpr SDL_Color kInk{0x1B, 0x1A, 0x33, 255};
constexpr SDL_Color kSkin{0xFB, 0xF1, 0xDC, 255};
constexpr SDL_Color kSkin300{0xF1, 0xDD, 0xB3, 255};
constexpr SDL_Color kSaffron{0xF4, 0xB1, 0x35, 255};
constexpr SDL_Color kWood{0x7A, 0x47, 0x22, 255};
constexpr SDL_Color kWoodDark{0x4A, 0x2A, 0x14, 255};
constexpr SDL_Color kShadow{0, 0, 0, 70};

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
    for (auto& [k, t] : texts_)
        SDL_DestroyTexture(t.tex);
    for (auto& [k, f] : fonts_)
        TTF_CloseFont(f);
    for (auto& [k, t] : pictures_)
        SDL_DestroyTexture(t);
}

void StageRenderer::preload()
{
    for (const auto& name : app_.assets().pictureNames()) {
        if (pictures_.count(name))
            continue;
        const std::string path = AssetCatalogue::picturePath(name);
        auto bytes = reader_.read(path);
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
        SDL_Texture* tex = IMG_LoadTexture_RW(r_, rw, 1);
        if (!tex)
            throw std::runtime_error("corrupt picture file " + reader_.describe(path) + ": " + IMG_GetError());
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeBest);
        pictures_[name] = tex;
    }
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
    SDL_RenderSetClipRect(r_, &clip);
    const SDL_FRect dst{std::round(x), std::round(y), float(w), float(h)};
    SDL_RenderCopyF(r_, t, nullptr, &dst);
    SDL_RenderSetClipRect(r_, nullptr);
}

void StageRenderer::drawPicture(const std::string& name, const Rect& box, Uint8 alpha)
{
    auto it = pictures_.find(name);
    if (it == pictures_.end())
        return;
    SDL_SetTextureAlphaMod(it->second, alpha);
    const SDL_FRect dst = vp_.toPixels(box);
    SDL_RenderCopyF(r_, it->second, nullptr, &dst);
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

void StageRenderer::drawButton(const ScreenDef& screen, const ButtonDef& def, const Artwork::Button& b)
{
    (void)screen;
    const SectionStyle st = styleOf(app_.artwork().screen(screen.name)->section);
    Rect box = b.box;
    if (b.style == "pad") {
        // A drum head: struck pads sink and darken for a moment.
        double press = 0;
        if (auto at = app_.padStruckAt(def.role)) {
            const double age = app_.padClockMs() - *at;
            if (age >= 0 && age < 160)
                press = 1.0 - age / 160.0;
        }
        fillRoundedRect({box.x + 4, box.y + 6, box.w, box.h}, box.h / 2, kShadow);
        const double inset = 3 * press;
        Rect head{box.x + inset, box.y + inset, box.w - 2 * inset, box.h - 2 * inset};
        fillRoundedRect(head, head.h / 2, kWood);
        Rect skin{head.x + 9, head.y + 9, head.w - 18, head.h - 18};
        fillRoundedRect(skin, skin.h / 2, darker(kSkin300, 1.0 - 0.18 * press));
        drawText(b.label, {skin.x, skin.y + skin.h * 0.30, skin.w, skin.h * 0.4}, 24, true, kInk, 1, false);
        return;
    }
    SDL_Color face = kSkin, text = kInk;
    if (b.style == "primary")
        face = kSaffron;
    else if (b.style == "nav") {
        face = st.panel;
        text = kSkin;
    }
    fillRoundedRect({box.x + 2, box.y + 4, box.w, box.h}, 14, kShadow);
    fillRoundedRect(box, 14, face);
    if (b.style == "tile" && !b.icon.empty()) {
        const double side = std::min(box.w - 16, box.h - 34);
        drawPicture(b.icon, {box.x + (box.w - side) / 2, box.y + 6, side, side});
        drawText(b.label, {box.x + 4, box.y + box.h - 28, box.w - 8, 24}, 16, true, text, 1, false);
    } else if (!b.icon.empty()) {
        const double side = std::min(40.0, box.h - 16);
        const bool labelled = !b.label.empty();
        const double iconX = labelled ? box.x + 12 : box.x + (box.w - side) / 2;
        drawPicture(b.icon, {iconX, box.y + (box.h - side) / 2, side, side});
        if (labelled)
            drawText(b.label, {box.x + 16 + side, box.y, box.w - 24 - side, box.h}, 20, true, text, 0, false);
    } else {
        drawText(b.label, {box.x + 8, box.y, box.w - 16, box.h}, 20, true, text, 1, false);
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
    // The instruments arrive one by one under the app's name, then the
    // picture settles into the main menu's ground.
    const SectionStyle st = styleOf("shell");
    fillRoundedRect({0, 0, kStageWidth, kStageHeight}, 0, st.ground);
    drawPicture("bg_shell", {0, 0, kStageWidth, kStageHeight});
    auto ease = [](double t) { t = std::clamp(t, 0.0, 1.0); return 1 - (1 - t) * (1 - t) * (1 - t); };
    const double logoT = ease(frame / 45.0);
    drawPicture("logo", {220, 40 + (1 - logoT) * -80, 360, 120}, Uint8(255 * logoT));
    static const char* kInstruments[] = {"inst_rebana", "inst_ketipung", "inst_balasik", "inst_tamborin", "inst_icik",
                                         "inst_marawis", "inst_tam", "inst_jidor", "inst_bassteal", "inst_basbanjari"};
    for (int i = 0; i < 10; ++i) {
        const double t = ease((frame - 20 - i * 9) / 24.0);
        if (t <= 0)
            continue;
        const double x = 18 + i * 77;
        const double y = 230 + (1 - t) * 260;
        drawPicture(kInstruments[i], {x, y, 74, 74}, Uint8(255 * t));
    }
    const double textT = ease((frame - 110) / 25.0);
    if (textT > 0)
        drawText("Learn the instruments of the frame-drum ensemble", {80, 340, 640, 40}, 20, false,
                 {st.text.r, st.text.g, st.text.b, Uint8(255 * textT)}, 1, false);
}

void StageRenderer::drawContainers()
{
    for (const auto& c : app_.stage().containers()) {
        for (const auto& node : c->children()) {
            if (auto* p = dynamic_cast<const Picture*>(node.get()))
                drawPicture(p->asset(), p->bounds());
            else if (auto* t = dynamic_cast<const TextBox*>(node.get()))
                drawText(t->text(), t->box(), t->pointSize(), t->bold(), kSkin, 0, false);
        }
    }
}

void StageRenderer::draw(int w, int h)
{
    vp_ = Viewport::fit(w, h);
    if (vp_.scale != textScale_) {
        for (auto& [k, t] : texts_)
            SDL_DestroyTexture(t.tex);
        texts_.clear();
        textScale_ = vp_.scale;
    }
    SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
    SDL_RenderClear(r_);
    const SDL_FRect stage = vp_.toPixels({0, 0, kStageWidth, kStageHeight});
    const SDL_Rect clip{int(std::floor(stage.x)), int(std::floor(stage.y)), int(std::ceil(stage.w)), int(std::ceil(stage.h))};
    if (auto f = app_.introFrame()) {
        drawIntro(*f);
    } else if (const ScreenDef* s = app_.shell().current()) {
        drawScreen(*s);
    }
    drawContainers();
    if (overlay_)
        overlay_->draw(r_, vp_);
    (void)clip;
}
