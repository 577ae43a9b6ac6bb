/*
 * Turns a draw list into bytes and back. Encoding writes a header and then visits each item,
 * letting overloads of Writer::item put a kind tag before the fields. Decoding checks the header
 * and count, then has Reader switch on each tag and read the fields in the same order, so a change
 * to one side needs the same change on the other. Both sides throw std::invalid_argument rather
 * than return a partial result, and Reader's errors name a byte position.
 */
#include "draw/draw_list_codec.h"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>

using draw_list_codec::Kind;

namespace {

// A float's bits, and the float of some bits (Emscripten's library has no std::bit_cast).
std::uint32_t bitsOf(float v)
{
    // Copying the bytes is defined behaviour, where reading the float through a cast pointer would
    // break the aliasing rules.
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

float floatOf(std::uint32_t b)
{
    float v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// The text flags share one byte with the alignment in bits 3 and 4: a bold, wrapped, centred text
// is 1 | 2 | (1 << 3) = 11.
constexpr std::uint8_t kBold = 1, kWrap = 2, kFitWidth = 4, kAlignShift = 3, kAlignMask = 3 << kAlignShift;

// ---- [SECTION] Writing -------------------------------------------------------

class Writer {
public:
    void u8(std::uint8_t v) { out_.push_back(v); }
    void u16(std::uint16_t v)
    {
        out_.push_back(std::uint8_t(v));
        out_.push_back(std::uint8_t(v >> 8));
    }
    void u32(std::uint32_t v)
    {
        // Shifting puts the lowest byte first whatever the machine's own byte order: 0x01020304
        // goes out as 04 03 02 01.
        for (int i = 0; i < 4; ++i)
            out_.push_back(std::uint8_t(v >> (8 * i)));
    }
    void f32(double v)
    {
        if (!std::isfinite(v))
            throw std::invalid_argument("a draw list number is not finite");
        // Narrowing rounds, so a value such as 0.1 comes back as a slightly different double and a
        // decoded list need not compare equal to its source.
        u32(bitsOf(float(v)));
    }
    void rect(const Rect& r)
    {
        f32(r.x);
        f32(r.y);
        f32(r.w);
        f32(r.h);
    }
    void rgba(Rgba c)
    {
        u8(c.r);
        u8(c.g);
        u8(c.b);
        u8(c.a);
    }
    void string(const std::string& s)
    {
        // The length prefix has 16 bits, so a longer string would wrap and leave the reader out of
        // step; the message quotes only the first 40 bytes.
        if (s.size() > 0xFFFF)
            throw std::invalid_argument("a draw list string is over 65535 bytes: " + s.substr(0, 40) + "...");
        u16(std::uint16_t(s.size()));
        out_.insert(out_.end(), s.begin(), s.end());
    }
    void kind(Kind k) { u8(std::uint8_t(k)); }

    void item(const FillItem& f)
    {
        kind(Kind::Fill);
        rect(f.box);
        f32(f.radius);
        rgba(f.colour);
    }
    void item(const BandItem& b)
    {
        kind(Kind::Band);
        rect(b.box);
        f32(b.radius);
        f32(b.thickness);
        rgba(b.colour);
    }
    void item(const PolygonItem& p)
    {
        if (p.corners.size() > 0xFFFF)
            throw std::invalid_argument("a draw list polygon has over 65535 corners");
        kind(Kind::Polygon);
        u16(std::uint16_t(p.corners.size()));
        for (const Point& c : p.corners) {
            f32(c.x);
            f32(c.y);
        }
        rgba(p.colour);
    }
    void item(const PictureItem& p)
    {
        kind(Kind::Picture);
        string(p.asset);
        rect(p.box);
        u8(p.alpha);
    }
    void item(const TextItem& t)
    {
        // Checked before the cast to 16 bits, which would turn 65536 into 0.
        if (t.pointSize < 0 || t.pointSize > 0xFFFF)
            throw std::invalid_argument(
                "a draw list text's point size is outside 0..65535: " + std::to_string(t.pointSize));
        kind(Kind::Text);
        string(t.text);
        rect(t.box);
        u16(std::uint16_t(t.pointSize));
        u8(std::uint8_t((t.bold ? kBold : 0) | (t.wrap ? kWrap : 0) | (t.fitWidth ? kFitWidth : 0) |
                        (int(t.align) << kAlignShift)));
        rgba(t.colour);
    }
    void item(const VideoItem& v)
    {
        kind(Kind::Video);
        rect(v.box);
    }
    void item(const LayerBegin& l)
    {
        kind(Kind::LayerBegin);
        string(l.key);
    }
    void item(const LayerEnd&) { kind(Kind::LayerEnd); }
    void item(const GroundItem& g)
    {
        kind(Kind::Ground);
        string(g.asset);
        rgba(g.colour);
    }

    // Handed out by reference so that the encoder can reserve space first and move the finished
    // bytes out at the end.
    std::vector<std::uint8_t>& bytes() { return out_; }

private:
    std::vector<std::uint8_t> out_;
};

// ---- [SECTION] Reading -------------------------------------------------------

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool isUtf8(const std::uint8_t* s, std::size_t n)
{
    for (std::size_t i = 0; i < n;) {
        const std::uint8_t c = s[i];
        std::size_t len = 0;
        std::uint32_t cp = 0, min = 0;
        // A byte below 0x80 is a whole character by itself.
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            len = 2, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4, cp = c & 0x07, min = 0x10000;
        } else {
            return false;
        }
        // Checked before the loop below, which would otherwise read past the end when a sequence
        // is cut short.
        if (i + len > n)
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // The smallest value for each length exposes overlong forms: C0 80 decodes to 0, under
        // 0x80, and is refused, while E2 82 AC decodes to 0x20AC, over 0x800, and passes.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> b) : b_(b) {}

    [[noreturn]] void fail(const std::string& what, std::size_t at) const
    {
        throw std::invalid_argument("not a draw list: " + what + " at byte " + std::to_string(at));
    }
    std::size_t at() const { return pos_; }
    bool done() const { return pos_ == b_.size(); }
    // Every read of a field goes through here, so this is the one bounds check they need. The
    // pointer leads into the caller's bytes, not a copy.
    const std::uint8_t* take(std::size_t n)
    {
        // pos_ never exceeds the size, so the subtraction cannot wrap, whereas pos_ + n could for
        // a huge n.
        if (b_.size() - pos_ < n)
            fail("the bytes end inside an item", b_.size());
        const std::uint8_t* p = b_.data() + pos_;
        pos_ += n;
        return p;
    }
    std::uint8_t u8() { return *take(1); }
    std::uint16_t u16()
    {
        const std::uint8_t* p = take(2);
        return std::uint16_t(p[0] | (p[1] << 8));
    }
    std::uint32_t u32()
    {
        // Each byte is widened before its shift, since a top byte of 128 or more shifted by 24
        // would not fit a signed int.
        const std::uint8_t* p = take(4);
        return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
               (std::uint32_t(p[3]) << 24);
    }
    double f32()
    {
        // Kept from before the read, so that the error points at the number's first byte and not
        // past it.
        const std::size_t start = pos_;
        const float v = floatOf(u32());
        if (!std::isfinite(v))
            fail("a number that is not finite", start);
        return v;
    }
    Rect rect()
    {
        Rect r;
        r.x = f32();
        r.y = f32();
        r.w = f32();
        r.h = f32();
        return r;
    }
    Rgba rgba()
    {
        const std::uint8_t* p = take(4);
        return {p[0], p[1], p[2], p[3]};
    }
    std::string string()
    {
        const std::size_t n = u16();
        const std::size_t start = pos_;
        const std::uint8_t* p = take(n);
        if (!isUtf8(p, n))
            fail("a string that is not UTF-8", start);
        return std::string(reinterpret_cast<const char*>(p), n);
    }

    DrawItem item()
    {
        const std::size_t start = pos_;
        switch (Kind(u8())) {
        case Kind::Fill: {
            FillItem f;
            f.box = rect();
            f.radius = f32();
            f.colour = rgba();
            return f;
        }
        case Kind::Band: {
            BandItem b;
            b.box = rect();
            b.radius = f32();
            b.thickness = f32();
            b.colour = rgba();
            return b;
        }
        case Kind::Polygon: {
            PolygonItem p;
            // The 16-bit count limits this allocation to 65535 corners, about 1 MB, even when the
            // bytes then turn out to be missing.
            p.corners.resize(u16());
            for (Point& c : p.corners) {
                c.x = f32();
                c.y = f32();
            }
            p.colour = rgba();
            return p;
        }
        case Kind::Picture: {
            PictureItem p;
            p.asset = string();
            p.box = rect();
            p.alpha = u8();
            return p;
        }
        case Kind::Text: {
            TextItem t;
            t.text = string();
            t.box = rect();
            t.pointSize = u16();
            const std::size_t flagsAt = pos_;
            const std::uint8_t flags = u8();
            const int align = (flags & kAlignMask) >> kAlignShift;
            // Refuses the unused bits 5 to 7 and the fourth alignment value, so the cast to
            // TextAlign below yields a named value: flags 24 give align 3 and fail, flags 17 give
            // bold and right.
            if ((flags & ~(kBold | kWrap | kFitWidth | kAlignMask)) || align > 2)
                fail("a text with unknown flags " + std::to_string(flags), flagsAt);
            t.bold = flags & kBold;
            t.wrap = flags & kWrap;
            t.fitWidth = flags & kFitWidth;
            t.align = TextAlign(align);
            t.colour = rgba();
            return t;
        }
        case Kind::Video:
            return VideoItem{rect()};
        case Kind::LayerBegin:
            return LayerBegin{string()};
        case Kind::LayerEnd:
            return LayerEnd{};
        case Kind::Ground: {
            GroundItem g;
            g.asset = string();
            g.colour = rgba();
            return g;
        }
        }
        // Each case above returns, so only a tag outside the known kinds, such as 0 or 10, gets
        // here.
        fail("an unknown item kind " + std::to_string(b_[start]), start);
    }

private:
    // A view only: the caller's bytes must outlive the Reader.
    std::span<const std::uint8_t> b_;
    std::size_t pos_ = 0;
};

}  // namespace

std::vector<std::uint8_t> encodeDrawList(const DrawList& list)
{
    Writer w;
    // A rough guess to save regrowth; longer items still make the vector grow.
    w.bytes().reserve(16 + list.items().size() * 32);
    w.u8('T');
    w.u8('D');
    w.u8('L');
    w.u8(draw_list_codec::kVersion);
    if (list.items().size() > 0xFFFFFFFFu)
        throw std::invalid_argument("a draw list has too many items");
    w.u32(std::uint32_t(list.items().size()));
    for (const DrawItem& item : list.items())
        std::visit([&](const auto& i) { w.item(i); }, item);
    // bytes() returns a reference, so without the move the whole buffer would be copied.
    return std::move(w.bytes());
}

DrawList decodeDrawList(std::span<const std::uint8_t> bytes)
{
    Reader r(bytes);
    // The header is 3 letters, 1 version byte and 4 count bytes. Testing the size first keeps the
    // comparison and the later use of bytes[3] within range.
    if (bytes.size() < 8 || std::memcmp(bytes.data(), "TDL", 3) != 0)
        r.fail("no header", 0);
    r.take(3);
    if (r.u8() != draw_list_codec::kVersion)
        r.fail("an unknown version " + std::to_string(bytes[3]), 3);
    const std::uint32_t count = r.u32();
    // Every item takes at least one byte: a count beyond the bytes left is a lie.
    if (count > bytes.size() - r.at())
        r.fail("an item count of " + std::to_string(count) + " beyond the bytes", 4);
    DrawList list;
    // The list may end up shorter than count, since append drops items that would draw nothing.
    for (std::uint32_t i = 0; i < count; ++i)
        list.append(r.item());
    // Leftover bytes mean that the count and the items disagree, so the whole list is refused.
    if (!r.done())
        r.fail("bytes left over after the last item", r.at());
    return list;
}
