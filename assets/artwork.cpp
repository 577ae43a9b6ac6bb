/*
 * Turns the artwork JSON into a map of screens held by value, and answers lookups on it. parse
 * fills one Screen at a time and adds it to the map only when it is complete; any JSON fault ends
 * the whole parse, so no partly read artwork is returned. The lookups afterwards only read that
 * map.
 */
#include "assets/artwork.h"

#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

namespace {

using nlohmann::json;

// All four numbers are required: a missing or non-numeric one throws, and parse turns that into
// its own error.
Rect readRect(const json& j)
{
    return {j.at("x").get<double>(), j.at("y").get<double>(), j.at("w").get<double>(), j.at("h").get<double>()};
}

}  // namespace

Artwork Artwork::parse(std::string_view text, const std::string& source)
{
    Artwork art;
    try {
        const json root = json::parse(text);
        for (auto item = root.at("screens").begin(); item != root.at("screens").end(); ++item) {
            const std::string name = item.key();
            const json& js = item.value();
            Screen s;
            s.section = js.at("section").get<std::string>();
            // A missing optional key gives the default, but a key that is present with the wrong
            // type still throws.
            s.background = js.value("background", "");
            s.title = js.value("title", "");
            for (const auto& jt : js.value("texts", json::array())) {
                Text t;
                t.text = jt.at("text").get<std::string>();
                t.box = readRect(jt);
                t.size = jt.value("size", 18);
                t.bold = jt.value("bold", false);
                t.align = jt.value("align", "left");
                t.color = jt.value("color", "");
                t.kind = jt.value("kind", "");
                s.texts.push_back(std::move(t));
            }
            for (const auto& ji : js.value("images", json::array()))
                s.images.push_back({ji.at("name").get<std::string>(), readRect(ji)});
            // Held in a local because value() returns a new object on each call; begin() and end()
            // must come from the same one.
            const json buttons = js.value("buttons", json::object());
            for (auto bi = buttons.begin(); bi != buttons.end(); ++bi) {
                const std::string role = bi.key();
                const json& jb = bi.value();
                Button b;
                b.box = readRect(jb);
                b.label = jb.value("label", "");
                b.icon = jb.value("icon", "");
                b.style = jb.value("style", "primary");
                for (const auto& ji : jb.value("pictures", json::array()))
                    b.pictures.push_back({ji.at("name").get<std::string>(), readRect(ji)});
                s.buttons.emplace(role, std::move(b));
            }
            // Without this key the screen keeps a default Rect.
            if (js.contains("video"))
                s.video = readRect(js.at("video"));
            art.screens_.emplace(name, std::move(s));
        }
    } catch (const json::exception& e) {
        // Syntax errors, missing keys and wrong types all arrive as json::exception, so this one
        // handler covers them.
        throw std::runtime_error("corrupt artwork data " + source + ": " + e.what());
    }
    return art;
}

const Artwork::Screen* Artwork::screen(std::string_view name) const
{
    // The returned pointer refers into the map, so it must not outlive this Artwork.
    auto it = screens_.find(name);
    return it == screens_.end() ? nullptr : &it->second;
}

std::vector<std::string> Artwork::pictureNames() const
{
    // The set drops repeats and sorts: an icon used on two screens is returned once.
    std::set<std::string> names;
    for (const auto& [n, s] : screens_) {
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
    return {names.begin(), names.end()};
}
