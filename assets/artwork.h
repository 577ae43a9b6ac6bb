#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "services/stage.h"

// The looks of the screens, read from the artwork data file: for every
// screen its section style, texts, illustrations and, for every button
// role, where the button sits and how it looks. Behaviour is not here: the
// screen map says what each button does.
class Artwork {
public:
    struct Text {
        std::string text;
        Rect box;
        int size = 18;
        bool bold = false;
        std::string align = "left";  // left, center or right
        std::string color;           // #rrggbb, empty: the section's text colour
        std::string kind;            // "label": a short name or caption (smaller); empty: body text
    };
    struct Image {
        std::string name;  // a picture asset
        Rect box;
    };
    struct Button {
        Rect box;
        std::string label;
        std::string icon;             // a picture asset, or empty
        std::string style;            // "primary", "nav", "pad", "tile"
        std::vector<Image> pictures;  // a tile's drawing, in place of its icon (boxes relative to the button)
    };
    struct Screen {
        std::string section;
        std::string background;  // a picture asset
        std::string title;
        std::vector<Text> texts;
        std::vector<Image> images;
        std::map<std::string, Button, std::less<>> buttons;
        Rect video;  // the video player's area, where the screen has one
    };

    // Parses the artwork data; throws std::runtime_error naming the source on any fault.
    static Artwork parse(std::string_view json, const std::string& source);
    // The screen's artwork, or nullptr.
    const Screen* screen(std::string_view name) const;
    // Every screen's artwork by name.
    const std::map<std::string, Screen, std::less<>>& screens() const { return screens_; }
    // Every picture asset the artwork names.
    std::vector<std::string> pictureNames() const;
    // The picture assets one screen's artwork names (none for an unknown screen).
    std::vector<std::string> picturesOf(std::string_view screenName) const;

private:
    std::map<std::string, Screen, std::less<>> screens_;
};
