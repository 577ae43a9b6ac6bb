/*
 * Checks the geometry and stacking rules of the stage: which rectangles count as overlapping, how
 * a container orders its children, and how a picture's position and size become its bounds. The
 * overlap cases run as one parameterised test, while the other tests build their nodes directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "services/stage.h"

namespace {

struct OverlapCase {
    Rect a, b;
    bool overlaps;
};

class RectOverlap : public testing::TestWithParam<OverlapCase> {};

TEST_P(RectOverlap, IsStrictIntersectionWithPositiveArea)
{
    const auto& c = GetParam();
    // Asked both ways round, so an overlap test that favours one operand fails.
    EXPECT_EQ(c.a.overlaps(c.b), c.overlaps);
    EXPECT_EQ(c.b.overlaps(c.a), c.overlaps);
}

// Only a shared area counts: the corners at 9.999 share 0.001 by 0.001 and overlap, while 417 + 56
// = 473 merely touches the line and does not.
INSTANTIATE_TEST_SUITE_P(Cases, RectOverlap,
    testing::Values(OverlapCase{{0, 0, 10, 10}, {5, 5, 10, 10}, true},
        OverlapCase{{0, 0, 10, 10}, {10, 0, 10, 10}, false},  // touching edges
        OverlapCase{{0, 0, 10, 10}, {0, 10, 10, 10}, false}, OverlapCase{{0, 0, 10, 10}, {9.999, 9.999, 1, 1}, true},
        OverlapCase{{0, 0, 10, 10}, {2, 2, 3, 3}, true},  // inside
        OverlapCase{{0, 0, 10, 10}, {20, 20, 1, 1}, false},
        // A note at the miss line: y 473 - 56 + 0.001 reaches into the line.
        OverlapCase{{250, 417.001, 56, 56}, {0.6, 473, 796.35, 8}, true},
        OverlapCase{{250, 417, 56, 56}, {0.6, 473, 796.35, 8}, false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Lists the names in child order, bottom first, so the last entry is the topmost node.
std::vector<std::string> stackOf(const Container& c)
{
    std::vector<std::string> out;
    for (const auto& n : c.children())
        out.push_back(n->stackName());
    return out;
}

TEST(Container, RaiseShowsOnTopAndMovesAShownNodeToTheTop)
{
    Container c;
    auto catcher = std::make_shared<Picture>("Catcher", 100, 24);
    auto line = std::make_shared<Picture>("misCatcher", 800, 8);
    auto score = std::make_shared<TextBox>("score", Rect{659, 68, 84, 40}, 30, true);
    c.raise(catcher);
    c.raise(line);
    c.raise(score);
    EXPECT_EQ(stackOf(c), (std::vector<std::string>{"Catcher", "misCatcher", "score"}));
    // Raising a shown node must move it, not add it twice: the list stays at three names.
    c.raise(catcher);
    EXPECT_EQ(stackOf(c), (std::vector<std::string>{"misCatcher", "score", "Catcher"}));
    c.remove(line.get());
    // The local shared_ptr still owns the node, so its pointer stays valid after removal.
    EXPECT_FALSE(c.shows(line.get()));
    EXPECT_EQ(stackOf(c), (std::vector<std::string>{"score", "Catcher"}));
}

TEST(Picture, ScalingSetsTheBoundingRectangleWhateverTheNaturalSize)
{
    Picture p("Menang", 420, 398);
    p.setPosition(210.25, 35.4);
    // Fractional sizes close to the natural 420 by 398 reveal any rounding or fallback to the
    // natural size.
    p.setWidth(420.15);
    p.setHeight(397.95);
    const Rect r = p.bounds();
    EXPECT_DOUBLE_EQ(r.x, 210.25);
    EXPECT_DOUBLE_EQ(r.y, 35.4);
    EXPECT_DOUBLE_EQ(r.w, 420.15);
    EXPECT_DOUBLE_EQ(r.h, 397.95);
    EXPECT_EQ(p.typestr(), "");
    p.setTypestr("bad");
    EXPECT_EQ(p.typestr(), "bad");
}

}  // namespace
