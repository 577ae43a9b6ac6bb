#include "looks/screen_look.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "looks/section_style.h"
#include "pads/play_pad.h"

namespace {

using namespace palette;

Rgba hex(const std::string& s, Rgba fallback)
{
    if (s.size() != 7 || s[0] != '#')
        return fallback;
    const unsigned long v = std::strtoul(s.c_str() + 1, nullptr, 16);
    return {std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v), 255};
}

Rgba darker(Rgba c, double f) { return {std::uint8_t(c.r * f), std::uint8_t(c.g * f), std::uint8_t(c.b * f), c.a}; }

Rgba withAlpha(Rgba c, double a) { return {c.r, c.g, c.b, std::uint8_t(std::clamp(a, 0.0, 1.0) * c.a)}; }

Rect grown(const Rect& r, double by) { return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by}; }

// A button label's two lines: the name, and an optional smaller line after a newline.
std::pair<std::string, std::string> splitLabel(const std::string& label)
{
    const auto nl = label.find('\n');
    if (nl == std::string::npos)
        return {label, {}};
    return {label.substr(0, nl), label.substr(nl + 1)};
}

TextItem line(std::string text, Rect box, int size, bool bold, Rgba colour, TextAlign align)
{
    return {std::move(text), box, size, bold, colour, align, false, false};
}

using Feel = SceneView::ButtonFeel;

void addPad(DrawList& list, const SectionStyle& st, const Artwork::Button& b, double press, Feel feel)
{
    // A round face (the stroke's diagram: where the head is struck) with
    // the stroke's name under it; a struck pad sinks, darkens and rings
    // with a bright ring that widens as it fades; under the mouse, a thin ring.
    const Rect box = b.box;
    const auto [name, sub] = splitLabel(b.label);
    const double side = std::min(box.w, box.h - 44);
    const Rect face{box.x + (box.w - side) / 2, box.y, side, side};
    list.fill({face.x + 3, face.y + 7, face.w, face.h}, side / 2, kShadow);
    if (press > 0) {
        const Rect ring = grown(face, 5 + 9 * (1 - press));
        list.band(ring, ring.w / 2, 5, withAlpha(kSaffron, press));
    } else if (feel != Feel::Idle) {
        const Rect ring = grown(face, 5);
        list.band(ring, ring.w / 2, 3, kTeal300);
    }
    const Rect head = grown(face, -4 * press);
    if (!b.icon.empty())
        list.picture(b.icon, head);
    else
        list.fill(head, head.h / 2, kSkin300);
    if (press > 0)
        list.fill(grown(head, -side * 0.04), head.h / 2, {kInk.r, kInk.g, kInk.b, std::uint8_t(70 * press)});
    list.text(line(name, {box.x - 10, face.y + side + 4, box.w + 20, 24}, 22, true, st.text, TextAlign::Centre));
    if (!sub.empty())
        list.text(line(sub, {box.x - 10, face.y + side + 26, box.w + 20, 18}, 15, false, kSkin300, TextAlign::Centre));
}

void addButton(DrawList& list, const SectionStyle& st, const Artwork::Button& b, Feel feel)
{
    // Held down, a button sinks onto its shadow and darkens; under the
    // mouse, it is ringed. A button that does nothing shows neither.
    if (b.style == "inert")
        feel = Feel::Idle;
    const double sink = feel == Feel::Pressed ? 3 : 0;
    const Rect box{b.box.x, b.box.y + sink, b.box.w, b.box.h};
    const auto [name, sub] = splitLabel(b.label);
    Rgba face = kSkin, text = kInk;
    double alpha = 1.0;
    if (b.style == "primary") {
        face = kSaffron;
    } else if (b.style == "nav" || b.style == "inert") {
        face = st.panel;
        text = kSkin;
        if (b.style == "inert")
            alpha = 0.75;  // does nothing: shown faded, still readable
    }
    if (b.style == "inert") {
        // Does nothing: an outline with its picture and name faded, no face to press.
        list.band(box, 14, 2, withAlpha(kSkin, 0.35));
    } else {
        list.fill({box.x + 2, b.box.y + 4, box.w, box.h + 1 - sink}, 14, kShadow);
        list.fill(box, 14, withAlpha(feel == Feel::Pressed ? darker(face, 0.82) : face, alpha));
        if (feel != Feel::Idle)
            list.band(grown(box, 3), 17, 3, feel == Feel::Pressed ? kSaffron : kTeal300);
    }
    if (b.style == "tile" && !b.pictures.empty()) {
        // A card with its own drawing (a pattern's notes in order) over its name.
        for (const auto& p : b.pictures)
            list.picture(p.name, {box.x + p.box.x, box.y + p.box.y, p.box.w, p.box.h});
        list.text(line(name, {box.x + 4, box.y + box.h - 30, box.w - 8, 26}, 18, true, text, TextAlign::Centre));
    } else if (b.style == "tile" && !b.icon.empty()) {
        // A light card: the picture, the name, and under it a smaller line.
        const double labelH = sub.empty() ? 28 : 44;
        const double side = std::min(box.w - 16, box.h - labelH - 8);
        list.picture(b.icon, {box.x + (box.w - side) / 2, box.y + 6, side, side});
        const double ly = box.y + box.h - labelH;
        list.text(line(name, {box.x + 4, ly, box.w - 8, 24}, 16, true, text, TextAlign::Centre));
        if (!sub.empty())
            list.text(line(sub, {box.x + 4, ly + 20, box.w - 8, 20}, 14, false, kSteel700, TextAlign::Centre));
    } else if (!b.icon.empty()) {
        const double side = std::min(40.0, box.h - 16);
        const bool labelled = !name.empty();
        const double iconX = labelled ? box.x + 12 : box.x + (box.w - side) / 2;
        list.picture(b.icon, {iconX, box.y + (box.h - side) / 2, side, side}, std::uint8_t(255 * alpha));
        if (labelled)
            list.text(line(name, {box.x + 16 + side, box.y + 4, box.w - 24 - side, box.h - 8}, 20, true,
                withAlpha(text, alpha), TextAlign::Left));
    } else {
        list.text(
            line(name, {box.x + 8, box.y, box.w - 16, box.h}, 20, true, withAlpha(text, alpha), TextAlign::Centre));
    }
}

}  // namespace

double ScreenLook::press(const SceneView& view, std::string_view role)
{
    const auto at = view.padStruckAt(role);
    if (!at)
        return 0;
    const double age = view.nowMs() - *at;
    return age >= 0 && age < kPadPressMs ? 1.0 - age / kPadPressMs : 0.0;
}

void ScreenLook::add(DrawList& list, const SceneView& view, std::string_view screen)
{
    const Artwork::Screen* art = view.artwork().screen(screen);
    if (!art)
        return;
    // The layer is kept while nothing on it changes: its key names the
    // buttons that show the pointer; a pad's fading press is drawn afresh.
    const std::vector<std::string_view> roles = view.buttonRoles(screen);
    bool pressed = false;
    std::string key(screen);
    for (const auto role : roles) {
        pressed = pressed || press(view, role) > 0;
        const Feel feel = view.buttonFeel(role);
        if (feel != Feel::Idle)
            key += (feel == Feel::Pressed ? "|pressed:" : "|hovered:") + std::string(role);
    }
    list.beginLayer(pressed ? std::string() : key);
    const SectionStyle st = SectionStyle::of(art->section);
    list.ground(art->background, st.ground);  // the bars beside the stage, on outputs of another shape
    list.fill({0, 0, kStageWidth, kStageHeight}, 0, st.ground);
    if (!art->background.empty())
        list.picture(art->background, {0, 0, kStageWidth, kStageHeight});
    if (art->video.w > 0 && art->video.h > 0) {
        // A frame around the player's area; the player draws inside it.
        list.fill({art->video.x + 3, art->video.y + 8, art->video.w, art->video.h}, 12, kShadow);
        list.fill(grown(art->video, 6), 12, darker(st.panel, 0.8));
        list.fill(art->video, 2, kInk);
    }
    if (!art->title.empty())
        list.text(line(art->title, {24, 14, 752, 48}, 30, true, st.text, TextAlign::Centre));
    for (const auto& img : art->images)
        list.picture(img.name, img.box);
    for (const auto& t : art->texts) {
        const TextAlign align = t.align == "center"  ? TextAlign::Centre
                                : t.align == "right" ? TextAlign::Right
                                                     : TextAlign::Left;
        list.text({t.text, t.box, t.size, t.bold, hex(t.color, st.text), align, true, false});
    }
    for (const auto role : roles) {
        auto it = art->buttons.find(role);
        if (it == art->buttons.end())
            continue;
        if (it->second.style == "pad")
            addPad(list, st, it->second, press(view, role), view.buttonFeel(role));
        else
            addButton(list, st, it->second, view.buttonFeel(role));
    }
    list.endLayer();
}
