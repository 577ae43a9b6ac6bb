/*
 * Reads the looks of the screens from JSON text and then answers lookups on them. parse walks each
 * screen's texts, images, buttons and video area, and carries the path of the current field along
 * so that a number out of range is reported by its place. Faults of the JSON and of the numbers
 * leave parse as one kind of error that names the source, so no half-read Artwork is returned. The
 * lookups only read the finished map.
 */
#include "assets/artwork.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

namespace {

using nlohmann::json;

// A field's number out of its range: the message names the field's path in the file.
struct OutOfRange : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A bound as the data would write it.
std::string shown(double v) { return v == std::floor(v) ? std::to_string(static_cast<long long>(v)) : json(v).dump(); }

// A number of the field at path, within [lo, hi] (and whole, if asked);
// never converted before it is known to fit.
double readNumber(const json& j, const std::string& path, double lo, double hi, bool whole = false)
{
    // Tested before the conversion so that the message for text or null carries the field's path.
    if (!j.is_number())
        throw OutOfRange(path + " is " + std::string(j.type_name()) + ", not a number");
    const double v = j.get<double>();
    // The range test is a negation so that a NaN, which fails both comparisons, is refused too.
    // With whole set, a text size of 18.5 differs from its floor of 18 and is reported as not a
    // whole number within 4 to 160.
    if (!(v >= lo && v <= hi) || (whole && v != std::floor(v)))
        throw OutOfRange(path + " is " + j.dump() + ", not " + (whole ? "a whole number " : "") + "within " +
                         shown(lo) + " to " + shown(hi));
    return v;
}

// A box in stage units: its corner within a stage's size of the stage, its size up to twice the stage's.
Rect readRect(const json& j, const std::string& path)
{
    // All four fields are required, as at throws on a missing one. A corner may be negative, so a
    // box can start off the stage, but a width or height under 1 is refused.
    const double x = readNumber(j.at("x"), path + ".x", -kStageWidth, 2 * kStageWidth);
    const double y = readNumber(j.at("y"), path + ".y", -kStageHeight, 2 * kStageHeight);
    const double w = readNumber(j.at("w"), path + ".w", 1, 2 * kStageWidth);
    const double h = readNumber(j.at("h"), path + ".h", 1, 2 * kStageHeight);
    return {x, y, w, h};
}

// A text's point size, in stage units.
constexpr int kMinTextSize = 4, kMaxTextSize = 160;

}  // namespace

Artwork Artwork::parse(std::string_view text, const std::string& source)
{
    Artwork art;
    try {
        const json root = json::parse(text);
        for (auto item = root.at("screens").begin(); item != root.at("screens").end(); ++item) {
            const std::string name = item.key();
            const std::string at = "screens." + name;
            const json& js = item.value();
            Screen s;
            s.section = js.at("section").get<std::string>();
            s.background = js.value("background", "");
            s.title = js.value("title", "");
            // Counts from 0, so a fault in the second text is reported under texts[1]. The counter
            // is set back for the images and for each button's pictures.
            int index = 0;
            for (const auto& jt : js.value("texts", json::array())) {
                const std::string here = at + ".texts[" + std::to_string(index++) + "]";
                Text t;
                t.text = jt.at("text").get<std::string>();
                t.box = readRect(jt, here);
                // An absent size keeps Text's default of 18. The whole-number check means the cast
                // to int loses nothing.
                if (jt.contains("size"))
                    t.size = int(readNumber(jt.at("size"), here + ".size", kMinTextSize, kMaxTextSize, true));
                t.bold = jt.value("bold", false);
                t.align = jt.value("align", "left");
                t.color = jt.value("color", "");
                t.kind = jt.value("kind", "");
                s.texts.push_back(std::move(t));
            }
            index = 0;
            for (const auto& ji : js.value("images", json::array())) {
                const std::string here = at + ".images[" + std::to_string(index++) + "]";
                s.images.push_back({ji.at("name").get<std::string>(), readRect(ji, here)});
            }
            // A named copy, because begin and end must come from the same object and each call of
            // value returns a new one.
            const json buttons = js.value("buttons", json::object());
            for (auto bi = buttons.begin(); bi != buttons.end(); ++bi) {
                const std::string role = bi.key();
                const std::string here = at + ".buttons." + role;
                const json& jb = bi.value();
                Button b;
                b.box = readRect(jb, here);
                b.label = jb.value("label", "");
                b.icon = jb.value("icon", "");
                b.style = jb.value("style", "primary");
                index = 0;
                for (const auto& ji : jb.value("pictures", json::array())) {
                    const std::string pic = here + ".pictures[" + std::to_string(index++) + "]";
                    b.pictures.push_back({ji.at("name").get<std::string>(), readRect(ji, pic)});
                }
                s.buttons.emplace(role, std::move(b));
            }
            if (js.contains("video"))
                s.video = readRect(js.at("video"), at + ".video");
            art.screens_.emplace(name, std::move(s));
        }
    } catch (const OutOfRange& e) {
        throw std::runtime_error("corrupt artwork data " + source + ": " + e.what());
    } catch (const json::exception& e) {
        // The library's exceptions do not derive from std::runtime_error, so they are rethrown as
        // one to keep parse's promise.
        throw std::runtime_error("corrupt artwork data " + source + ": " + e.what());
    }
    return art;
}

const Artwork::Screen* Artwork::screen(std::string_view name) const
{
    // The pointer leads into screens_, so it must not outlive this Artwork.
    auto it = screens_.find(name);
    return it == screens_.end() ? nullptr : &it->second;
}

namespace {

// Adds to the caller's set, so a picture shared by several screens is listed once. Background and
// icon are tested because parse leaves them empty when absent; images and tile pictures cannot be
// parsed without a name field.
void addPicturesOf(const Artwork::Screen& s, std::set<std::string>& names)
{
    if (!s.background.empty())
        names.insert(s.background);
    for (const auto& i : s.images)
        names.insert(i.name);
    for (const auto& [r, b] : s.buttons) {
        if (!b.icon.empty())
            names.insert(b.icon);
        for (const auto& p : b.pictures)
            names.insert(p.name);
    }
}

}  // namespace

std::vector<std::string> Artwork::pictureNames() const
{
    std::set<std::string> names;
    for (const auto& [n, s] : screens_)
        addPicturesOf(s, names);
    // The set gives the names sorted and without repeats.
    return {names.begin(), names.end()};
}

std::vector<std::string> Artwork::picturesOf(std::string_view screenName) const
{
    std::set<std::string> names;
    if (const Screen* s = screen(screenName))
        addPicturesOf(*s, names);
    return {names.begin(), names.end()};
}
