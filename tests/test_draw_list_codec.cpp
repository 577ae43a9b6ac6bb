// The draw list's bytes: every item kind and the lists of real screens come
// back as they went, the layout a browser's painter reads is pinned byte
// for byte, and bytes that are not a list are refused with the place named.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "app_fixture.h"
#include "draw/draw_list_codec.h"
#include "looks/scene_builder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A list of every kind, its numbers exact in 32 bits.
DrawList everyKind()
{
    DrawList l;
    l.beginLayer("MainMenu");
    l.fill({0, 0, 800, 480}, 0, palette::kIndigo900);
    // Halves, quarters and whole numbers survive the trip through a 32-bit float, so the
    // round-trip test can compare with this list directly. A value such as 0.1 would come back
    // slightly changed and would need quantised() first.
    l.fill({10.5, 20.25, 100, 50}, 12, palette::kShadow);
    l.band({30, 40, 200, 60.5}, 8, 2.5, palette::kSaffron);
    l.triangle({1, 2}, {3.5, 4}, {5, 6.75}, palette::kCoral);
    l.line({0, 0}, {100, 0}, 4, palette::kInk);
    l.picture("bg_shell", {0, 0, 800, 480});
    l.picture("icon_back", {12, 12, 56, 56}, 128);
    l.endLayer();
    l.text({"Rebana", {10, 10, 120, 24}, 22, true, palette::kSkin, TextAlign::Centre, false, false});
    // The string mixes UTF-8 sequences of one, two, three and four bytes, so the decoder's check
    // has to accept every valid length.
    l.text({"Kata \xc3\xa9\xe2\x80\xa6 \xf0\x9f\xa5\x81", {0, 0, 300, 100}, 16, false, palette::kLavender,
        TextAlign::Right, true, false});
    l.text({"3500", {600, 10, 90, 40}, 40, false, palette::kSkin, TextAlign::Left, false, true});
    l.video({0, 15, 800, 450});
    l.beginLayer("");
    l.endLayer();
    l.ground("bg_level", palette::kIndigo900);
    return l;
}

// Every number of a list as the 32-bit float it is sent as.
DrawList quantised(const DrawList& in)
{
    // Through a volatile: GCC 12 at -O2 drops the round trip through float
    // when it is inlined into the polygon corners' loop below.
    auto q = [](double v) {
        volatile float f = float(v);
        return double(f);
    };
    auto qr = [&](Rect r) { return Rect{q(r.x), q(r.y), q(r.w), q(r.h)}; };
    DrawList out;
    // Taken by value because the visitor below rewrites the item in place. The input list stays as
    // it was, and the copy is moved into the result.
    for (DrawItem item : in.items()) {
        std::visit(
            [&](auto& i) {
                using T = std::decay_t<decltype(i)>;
                // Members are found by what the item type has, so a kind with none of them passes
                // through unchanged. A text's point size is left alone on purpose: it travels as a
                // 16-bit whole number, not as a float. A new float member must be added here, or
                // RealScreensComeBackAsTheirFloats will compare a double with its rounded form.
                if constexpr (requires { i.box; })
                    i.box = qr(i.box);
                if constexpr (requires { i.radius; })
                    i.radius = q(i.radius);
                if constexpr (std::is_same_v<T, BandItem>)
                    i.thickness = q(i.thickness);
                if constexpr (std::is_same_v<T, PolygonItem>)
                    for (Point& p : i.corners)
                        p = {q(p.x), q(p.y)};
            },
            item);
        out.append(std::move(item));
    }
    return out;
}

std::string decodeError(const Bytes& b)
{
    // Only std::invalid_argument counts as a refusal; an exception of another type leaves this
    // function and fails the calling test.
    try {
        decodeDrawList(b);
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    // A marker in place of an error message. The loop over cut lists below compares with this
    // exact text, so the two must change together.
    return "(decoded)";
}

}  // namespace

// ---- [SECTION] Round trips -------------------------------------------------

TEST(DrawListCodec, EveryKindComesBackAsItWent)
{
    const DrawList l = everyKind();
    const Bytes b = encodeDrawList(l);
    EXPECT_EQ(decodeDrawList(b), l);
    // An empty list is a valid list: eight bytes of header with a count of 0.
    EXPECT_EQ(decodeDrawList(encodeDrawList(DrawList{})), DrawList{});
}

TEST(DrawListCodec, RealScreensComeBackAsTheirFloats)
{
    struct Case {
        const char* name;
        std::vector<const char*> roles;  // tapped after the intro
        // A negative number counts back from the end of the intro: -100 runs kIntroFrames - 100
        // frames and taps nothing. Zero or more finishes the intro first, taps the roles in order,
        // then runs that many frames.
        int frames;                      // then run
    };
    const Case cases[] = {
        {"an intro frame", {}, -100},
        {"the main menu", {}, 0},
        {"a pad screen", {"ensembles", "next", "page A", "Rebana"}, 0},
        {"an info page", {"info", "page 1"}, 0},
        {"a level in play", {"game", "Easy", "Icik"}, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new app for each case, so that no screen or clock carries over from the case before.
        AppFixture f;
        if (c.frames < 0) {
            f.app.runFrames(kIntroFrames + c.frames);
        } else {
            f.finishIntro();
            for (const char* role : c.roles)
                ASSERT_TRUE(f.app.tapRole(role)) << role;
            f.app.runFrames(c.frames);
        }
        const DrawList l = SceneBuilder::build(f.app, nullptr);
        // Guards against a scene that came out nearly empty, which would pass the comparisons
        // below without testing much.
        ASSERT_GT(l.items().size(), 3u);
        const Bytes b = encodeDrawList(l);
        const DrawList back = decodeDrawList(b);
        // The scene's numbers are doubles that a float need not hold exactly, so what comes back
        // is compared with the rounded list and not with l itself.
        EXPECT_EQ(back, quantised(l));
        // Widening a float to double and narrowing it again loses nothing, so a second encoding
        // must repeat the first byte for byte.
        EXPECT_EQ(encodeDrawList(back), b) << "the bytes of what came back are the same bytes";
    }
}

// ---- [SECTION] The layout ----------------------------------------------------

// The bytes a browser's painter reads, field by field.
TEST(DrawListCodec, TheLayoutIsPinnedByteForByte)
{
    struct Case {
        const char* name;
        DrawList list;
        Bytes bytes;
    };
    auto one = [](auto add) {
        DrawList l;
        add(l);
        return l;
    };
    // Three letters, the version 1, then the item count in four bytes, lowest byte first: here 1.
    // Cases of a single item put their bytes after this through with().
    const Bytes header1{'T', 'D', 'L', 1, 1, 0, 0, 0};
    auto with = [&](Bytes tail) {
        Bytes b = header1;
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    // Numbers go lowest byte first. A box is four floats, so 1.0 (0x3F800000) reads 0, 0, 0x80,
    // 0x3F. String lengths, corner counts and point sizes take two bytes: 300 is 0x012C, sent as
    // 0x2C, 1. A text's flags add 1 for bold, 2 for wrapped and 4 for set to fit, with the
    // alignment from bit 3 up, so bold, wrapped and centred is 1 + 2 + 8 = 11.
    const Case cases[] = {
        // The table is laid out by hand, a case's list and bytes a line each; the formatter leaves it so.
        // clang-format off
        {"nothing", DrawList{}, {'T', 'D', 'L', 1, 0, 0, 0, 0}},
        {"a fill", one([](DrawList& l) { l.fill({1, 2, 0.5, -2}, 8, {1, 2, 3, 4}); }),
         with({1, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0, 0x3F, 0, 0, 0, 0xC0, 0, 0, 0, 0x41, 1, 2, 3, 4})},
        {"a band", one([](DrawList& l) { l.band({0, 0, 0, 0}, 2, 1, {9, 8, 7, 6}); }),
         with({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0x80, 0x3F, 9, 8, 7, 6})},
        {"a triangle", one([](DrawList& l) { l.triangle({1, 0}, {0, 1}, {0, 0}, {5, 5, 5, 255}); }),
         with({3, 3, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 5, 5, 5, 255})},
        {"a picture", one([](DrawList& l) { l.picture("ab", {0, 0, 0, 0}, 7); }),
         with({4, 2, 0, 'a', 'b', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7})},
        {"a bold centred wrapped text",
         one([](DrawList& l) { l.text({"\xc3\xa9", {0, 0, 0, 0}, 300, true, {1, 1, 1, 1}, TextAlign::Centre, true, false}); }),
         with({5, 2, 0, 0xC3, 0xA9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x2C, 1, 1 | 2 | (1 << 3), 1, 1, 1, 1})},
        {"a right-aligned text set to fit",
         one([](DrawList& l) { l.text({"x", {0, 0, 0, 0}, 1, false, {1, 1, 1, 1}, TextAlign::Right, false, true}); }),
         with({5, 1, 0, 'x', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 4 | (2 << 3), 1, 1, 1, 1})},
        {"a video", one([](DrawList& l) { l.video({0, 0, 0, 2}); }), with({6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40})},
        {"a layer's begin", one([](DrawList& l) { l.beginLayer("k"); }), with({7, 1, 0, 'k'})},
        {"a layer's end", one([](DrawList& l) { l.endLayer(); }), with({8})},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each direction is checked against the written bytes. A round trip alone would still pass
        // if encoder and decoder changed their layout together, and a painter reading the old
        // layout would break.
        EXPECT_EQ(encodeDrawList(c.list), c.bytes);
        EXPECT_EQ(decodeDrawList(c.bytes), c.list);
    }
}

// ---- [SECTION] Bad bytes -------------------------------------------------------

TEST(DrawListCodec, BytesThatAreNotAListAreRefusedWithThePlaceNamed)
{
    const Bytes good = encodeDrawList(everyKind());
    // Changes one byte of a good list, so that the refusal can come only from that byte. at()
    // throws if the position lies outside the list.
    auto edited = [&](std::size_t at, std::uint8_t v) {
        Bytes b = good;
        b.at(at) = v;
        return b;
    };
    auto appended = [&](Bytes tail) {
        Bytes b = good;
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    // Only the item after the header: "TDL", version, count 1.
    auto single = [](Bytes item) {
        // Copied into place: GCC 12 at -O3 takes an insert after the braced header for a write past its end.
        const std::uint8_t header[] = {'T', 'D', 'L', 1, 1, 0, 0, 0};
        Bytes b(sizeof header + item.size());
        std::copy(std::begin(header), std::end(header), b.begin());
        std::copy(item.begin(), item.end(), b.begin() + sizeof header);
        return b;
    };
    // A text item up to its flags, 22 bytes long. After the 8 bytes of header the flags land at
    // byte 30, the place named in the two flag cases below.
    const Bytes textOf = {5, 1, 0, 'x', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    auto text = [&](std::uint8_t flags) {
        Bytes b = textOf;
        b.push_back(flags);
        b.insert(b.end(), {1, 1, 1, 1});
        return single(b);
    };
    struct Case {
        const char* name;
        Bytes bytes;
        // A part of the message expected, not all of it; the byte position is included where the
        // case pins one.
        const char* error;
    };
    // Positions count from the start of the whole list. In a layer's begin the kind is byte 8 and
    // the length bytes 9 and 10, so its string starts at byte 11. In a video the first float
    // starts at byte 9 and the second at 13, which is where the infinity sits.
    const Case cases[] = {
        {"no bytes", {}, "not a draw list: no header at byte 0"},
        {"a short header", {'T', 'D', 'L', 1, 0, 0, 0}, "no header at byte 0"},
        {"another format", edited(0, 'X'), "no header at byte 0"},
        {"a later version", edited(3, 2), "an unknown version 2 at byte 3"},
        {"a count beyond the bytes", {'T', 'D', 'L', 1, 0xFF, 0xFF, 0xFF, 0xFF},
            "an item count of 4294967295 beyond the bytes at byte 4"},
        {"an unknown kind", single({10}), "an unknown item kind 10 at byte 8"},
        {"kind zero", single({0}), "an unknown item kind 0 at byte 8"},
        {"an unknown flag", text(1 << 5), "a text with unknown flags 32 at byte 30"},
        {"alignment three", text(3 << 3), "a text with unknown flags 24 at byte 30"},
        {"a string that is not UTF-8", single({7, 2, 0, 0xC3, 0x28}), "a string that is not UTF-8 at byte 11"},
        {"an overlong form", single({7, 2, 0, 0xC0, 0xAF}), "a string that is not UTF-8 at byte 11"},
        {"a surrogate", single({7, 3, 0, 0xED, 0xA0, 0x80}), "a string that is not UTF-8 at byte 11"},
        {"a cut-off sequence", single({7, 1, 0, 0xE2}), "a string that is not UTF-8 at byte 11"},
        {"a string longer than the bytes", single({7, 9, 0, 'a'}), "the bytes end inside an item at byte 12"},
        {"not a number", single({6, 0, 0, 0xC0, 0x7F}), "a number that is not finite at byte 9"},
        {"an infinity", single({6, 0, 0, 0, 0, 0, 0, 0x80, 0x7F}), "a number that is not finite at byte 13"},
        {"bytes left over", appended({8}), "bytes left over after the last item"},
        {"a count short of the items", edited(4, 1), "bytes left over after the last item"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(decodeError(c.bytes).find(c.error), std::string::npos) << decodeError(c.bytes);
    }
    // Every cut of a good list's bytes is refused: no item is read from half its bytes.
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_NE(decodeError(Bytes(good.begin(), good.begin() + long(n))), "(decoded)") << "cut at " << n;
}

TEST(DrawListCodec, WhatTheFormCannotHoldIsRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        DrawList list;
        const char* error;
    };
    auto one = [](auto add) {
        DrawList l;
        add(l);
        return l;
    };
    // Lengths, corner counts and point sizes have two bytes each, so 65535 is the largest value
    // and 65536 the first that would wrap round to 0. The encoder must refuse these lists itself,
    // before such bytes are written.
    const Case cases[] = {
        {"a string over 65535 bytes", one([](DrawList& l) {
             l.picture(std::string(65536, 'a'), {0, 0, 1, 1});
         }),
            "string is over 65535 bytes"},
        {"a point size below 0", one([](DrawList& l) {
             l.text({"a", {0, 0, 1, 1}, -1, false, palette::kInk});
         }),
            "point size is outside"},
        {"a point size over 65535", one([](DrawList& l) {
             l.text({"a", {0, 0, 1, 1}, 65536, false, palette::kInk});
         }),
            "point size is outside"},
        {"a box not a number", one([&](DrawList& l) {
             l.fill({nan, 0, 1, 1}, 0, palette::kInk);
         }),
            "not finite"},
        {"an infinite corner", one([&](DrawList& l) {
             l.triangle({0, 0}, {inf, 0}, {0, 1}, palette::kInk);
         }),
            "not finite"},
        {"a polygon of 65536 corners", one([](DrawList& l) {
             // Appended as an item directly, since triangle() can give only three corners.
             l.append(PolygonItem{std::vector<Point>(65536), palette::kInk});
         }),
            "over 65535 corners"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            encodeDrawList(c.list);
            // Reached only when the encoder did not throw.
            ADD_FAILURE() << "encoded";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
    // 65535 bytes still fit.
    EXPECT_NO_THROW(encodeDrawList(one([](DrawList& l) { l.picture(std::string(65535, 'a'), {0, 0, 1, 1}); })));
}
