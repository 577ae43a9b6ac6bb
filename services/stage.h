#pragma once

#include <memory>
#include <string>
#include <vector>

// Stage units: the stage is 800 x 480, x to the right, y downward.
inline constexpr double kStageWidth = 800.0;
inline constexpr double kStageHeight = 480.0;

// An axis-aligned rectangle in stage units: x..x+w, y..y+h.
struct Rect {
    double x = 0, y = 0, w = 0, h = 0;
    // Strict intersection with positive area: rectangles that only touch do not overlap.
    bool overlaps(const Rect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
    // Whether a point lies inside (left and top edges included).
    bool contains(double px, double py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    // Same position and size.
    bool operator==(const Rect&) const = default;
};

// Something a container can show: a picture or a text box.
class Node {
public:
    virtual ~Node() = default;
    // The name the node is listed under in a container's stacking order.
    virtual const std::string& stackName() const = 0;
};

// A placed picture of a named asset. Width and height start at the
// picture's natural size; setting either scales the picture along that
// axis. Note pictures carry a kind tag, empty until the game sets it.
class Picture : public Node {
public:
    Picture(std::string asset, double naturalW, double naturalH) : asset_(std::move(asset)), w_(naturalW), h_(naturalH)
    {
    }
    // The asset name the picture shows.
    const std::string& asset() const { return asset_; }
    const std::string& stackName() const override { return asset_; }
    double x() const { return x_; }
    double y() const { return y_; }
    double width() const { return w_; }
    double height() const { return h_; }
    // Moves the top-left corner.
    void setPosition(double x, double y)
    {
        x_ = x;
        y_ = y;
    }
    // Scales the picture to the given width.
    void setWidth(double w) { w_ = w; }
    // Scales the picture to the given height.
    void setHeight(double h) { h_ = h; }
    // The bounding rectangle the overlap test compares.
    Rect bounds() const { return {x_, y_, w_, h_}; }
    // The kind tag ("good", "bad", "sad" on notes).
    const std::string& typestr() const { return typestr_; }
    void setTypestr(std::string t) { typestr_ = std::move(t); }

private:
    std::string asset_;
    double x_ = 0, y_ = 0, w_, h_;
    std::string typestr_;
};

// A text box: a box, a point size, bold or not, and its text, clipped to the box.
class TextBox : public Node {
public:
    TextBox(std::string name, Rect box, int pointSize, bool bold)
        : name_(std::move(name)), box_(box), size_(pointSize), bold_(bold)
    {
    }
    const std::string& stackName() const override { return name_; }
    const Rect& box() const { return box_; }
    int pointSize() const { return size_; }
    bool bold() const { return bold_; }
    const std::string& text() const { return text_; }
    void setText(std::string t) { text_ = std::move(t); }

private:
    std::string name_;
    Rect box_;
    int size_;
    bool bold_;
    std::string text_;
};

// A display container: what it shows is stacked in the order shown, the
// last on top. A level is one container.
class Container {
public:
    // Containers are told apart by their kind (a level is one) when drawn.
    virtual ~Container() = default;
    // Shows the node on top; a node already shown moves to the top.
    void raise(const std::shared_ptr<Node>& node);
    // Takes the node off the display.
    void remove(const Node* node);
    // Whether the node is shown.
    bool shows(const Node* node) const;
    // The shown nodes, bottom first.
    const std::vector<std::shared_ptr<Node>>& children() const { return children_; }

private:
    std::vector<std::shared_ptr<Node>> children_;
};

// The whole display list: the current screen's artwork at the bottom
// (named by the screen; the renderer draws it from the artwork data), then
// each container, newest on top.
class Stage {
public:
    // Names the screen whose artwork lies at the bottom (empty: none).
    void setScreen(std::string name) { screen_ = std::move(name); }
    const std::string& screen() const { return screen_; }
    // Adds a container above every other.
    void addContainer(std::shared_ptr<Container> c) { containers_.push_back(std::move(c)); }
    // Takes a container off the display.
    void removeContainer(const Container* c);
    // The containers, bottom first.
    const std::vector<std::shared_ptr<Container>>& containers() const { return containers_; }

private:
    std::string screen_;
    std::vector<std::shared_ptr<Container>> containers_;
};
