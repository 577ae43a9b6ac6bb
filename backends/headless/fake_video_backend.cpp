/*
 * Simulates playback from a clock: load() takes only a length from the file's boxes, and advance()
 * turns elapsed clock time into a position. Transport calls that depend on the position or change
 * how it runs call advance() first, so time already passed counts under the old state. frame()
 * draws a picture from that position through Canvas and the pixel font, and keeps it until the
 * size or the picture index changes. newPicture() compares the index last shown with the current
 * one, so frame() has to be called for it to turn false.
 */
#include "backends/headless/fake_video_backend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// ---- [SECTION] A 5 x 7 pixel font for the generated picture ---------------

struct Glyph {
    char c;
    std::uint8_t rows[7];  // five bits a row, leftmost pixel in bit 4
};

// Holds capitals only, since glyphOf() folds lower case before searching. The '?' entry has to
// stay: it stands in for every character missing here.
constexpr Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'!', {0x04, 0x04, 0x04, 0x04, 0x00, 0x00, 0x04}},
    {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'/', {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00}},
    {'_', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F}},
    {'\'', {0x0C, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00}},
    {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},
    {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},
    {' ', {0, 0, 0, 0, 0, 0, 0}},
};

const Glyph& glyphOf(char c)
{
    if (c >= 'a' && c <= 'z')
        c = char(c - 'a' + 'A');
    for (const auto& g : kGlyphs)
        if (g.c == c)
            return g;
    for (const auto& g : kGlyphs)
        if (g.c == '?')
            return g;
    return kGlyphs[0];
}

// Drops UTF-8 sequences the font lacks, keeping a dash in their place.
std::string plainText(const std::string& s)
{
    // A whole sequence becomes one dash: its lead byte (0xC0 and up) adds it and the continuation
    // bytes (0x80 to 0xBF) add nothing. The two bytes C3 A9 thus give a single '-', which keeps
    // textWidth() right, as it counts one cell per byte.
    std::string out;
    // Unsigned matters: as a signed char, bytes from 0x80 up would be negative and pass the ASCII
    // test.
    for (unsigned char c : s) {
        if (c < 0x80)
            out += char(c);
        else if (c >= 0xC0)
            out += '-';
    }
    return out;
}

// A picture buffer with the few drawing operations the generated frame needs.
struct Canvas {
    // Borrowed, not owned; it must already hold w * h * 4 bytes, as fill() clips against w and h
    // and not against the vector's size.
    std::vector<std::uint8_t>& px;
    int w, h;

    // Covers x0 to x1 and y0 to y1 with the far edges excluded. Clipping comes first, so text or
    // bars partly outside the canvas are cut and an inverted rectangle draws nothing.
    void fill(int x0, int y0, int x1, int y1, std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, w), y1 = std::min(y1, h);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                std::uint8_t* p = &px[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
                // Bytes go in blue, green, red, alpha order although the parameters come as r, g,
                // b.
                p[0] = b, p[1] = g, p[2] = r, p[3] = 255;
            }
    }
    // Each character takes 6 columns, 5 of glyph and 1 of gap, and the last gap is taken off: 3
    // characters at scale 2 are 36 - 2 = 34 pixels wide.
    int textWidth(const std::string& s, int scale) const { return int(s.size()) * 6 * scale - scale; }
    void text(const std::string& s, int x, int y, int scale, std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        for (char c : s) {
            const Glyph& gl = glyphOf(c);
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (gl.rows[row] & (0x10 >> col))
                        fill(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale, r, g, b);
            x += 6 * scale;
        }
    }
};

// Drops fractions and never rolls over into hours: 75.9 gives "1:15" and 3725 gives "62:05".
// Negative times show as "0:00".
std::string clockText(double s)
{
    const int t = std::max(0, int(s));
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d:%02d", t / 60, t % 60);
    return buf;
}

// Reads a big-endian number, so 00 00 03 E8 gives 1000. There is no bounds check here: the caller
// makes sure that at + bytes stays inside b.
std::uint64_t readBig(const std::vector<std::uint8_t>& b, std::size_t at, int bytes)
{
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | b[at + std::size_t(i)];
    return v;
}

}  // namespace

// ---- [SECTION] Files ------------------------------------------------------

double FakeVideoBackend::mp4DurationS(const std::vector<std::uint8_t>& b)
{
    // Walks the top-level boxes to "moov", then its children to "mvhd".
    auto find = [&](std::size_t from, std::size_t to, const char* type, std::size_t& bodyAt, std::size_t& bodyEnd) {
        std::size_t at = from;
        while (at + 8 <= to) {
            std::uint64_t size = readBig(b, at, 4);
            std::size_t header = 8;
            // A 32-bit size of 1 means the real size follows as 64 bits, making the header 16
            // bytes long; a size of 0 means the box runs to the end of its container.
            if (size == 1) {
                if (at + 16 > to)
                    return false;
                size = readBig(b, at + 8, 8);
                header = 16;
            } else if (size == 0) {
                size = to - at;
            }
            // A box smaller than its own header is refused, which also guarantees that each pass
            // moves at forward.
            if (size < header || at + size > to)
                return false;
            if (std::equal(type, type + 4, b.begin() + std::ptrdiff_t(at + 4))) {
                bodyAt = at + header;
                bodyEnd = at + std::size_t(size);
                return true;
            }
            at += std::size_t(size);
        }
        return false;
    };
    std::size_t moov = 0, moovEnd = 0, mvhd = 0, mvhdEnd = 0;
    if (!find(0, b.size(), "moov", moov, moovEnd) || !find(moov, moovEnd, "mvhd", mvhd, mvhdEnd))
        return -1;
    const int version = b[mvhd];
    // Version 1 stores the two timestamps ahead of the timescale in 8 bytes each instead of 4, and
    // the duration in 8 too. That moves the timescale from offset 12 to 20 and the duration from
    // 16 to 24.
    const std::size_t need = version == 1 ? 32 : 20;
    if (mvhd + need > mvhdEnd)
        return -1;
    const std::uint64_t timescale = version == 1 ? readBig(b, mvhd + 20, 4) : readBig(b, mvhd + 12, 4);
    const std::uint64_t duration = version == 1 ? readBig(b, mvhd + 24, 8) : readBig(b, mvhd + 16, 4);
    if (timescale == 0 || duration == 0)
        return -1;
    // The duration counts timescale units: 90500 at a timescale of 1000 is 90.5 s.
    return double(duration) / double(timescale);
}

// ---- [SECTION] Transport --------------------------------------------------

void FakeVideoBackend::load(const std::string& file)
{
    // The user's settings outlive a change of file, while position, error and the other playback
    // state start afresh.
    const VideoStatus keep = status_;
    status_ = VideoStatus{};
    status_.volume = keep.volume;
    status_.muted = keep.muted;
    status_.captionsVisible = keep.captionsVisible;
    status_.speed = keep.speed;
    status_.soundOut = soundOut_;  // the pictures and the clock only: nothing is heard unless a test says so
    file_ = file;
    // The picture key holds no file name, so without this a new file at the same size and index
    // would keep the old file's picture.
    frameKey_.clear();
    shownPicture_ = -1;
    // Playback time counts from here; otherwise the first advance() would add the time since the
    // previous update.
    lastMs_ = clock_.nowMs();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        status_.error = "cannot open " + file;
        return;
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const double d = mp4DurationS(bytes);
    if (d <= 0) {
        status_.error = file + " is not a playable video";
        return;
    }
    status_.loaded = true;
    status_.durationS = d;
}

// Adds the clock time since the last call, scaled by speed: 2000 ms at 1.5 moves the position by 3
// s. On reaching the end it stops exactly at the duration and pauses itself.
void FakeVideoBackend::advance()
{
    const double now = clock_.nowMs();
    if (status_.loaded && !status_.paused && !status_.buffering) {
        status_.positionS += (now - lastMs_) / 1000.0 * status_.speed;
        if (status_.positionS >= status_.durationS) {
            status_.positionS = status_.durationS;
            status_.ended = true;
            status_.paused = true;
        }
    }
    // Updated even while paused or buffering, so that such a wait is not added to the position on
    // resuming.
    lastMs_ = now;
}

void FakeVideoBackend::play()
{
    advance();
    if (!status_.loaded)
        return;
    // Playing after the end restarts from the beginning; after a plain pause it goes on from where
    // it stood.
    if (status_.ended) {
        status_.positionS = 0;
        status_.ended = false;
    }
    status_.paused = false;
}

void FakeVideoBackend::pause()
{
    advance();
    status_.paused = true;
}

void FakeVideoBackend::stop()
{
    // Has to precede the resets, since it may itself reach the end and set ended.
    advance();
    status_.paused = true;
    status_.ended = false;
    status_.positionS = 0;
}

void FakeVideoBackend::close()
{
    status_.loaded = false;
    status_.paused = true;
    status_.ended = false;
    status_.buffering = false;
    status_.positionS = status_.durationS = 0;
    status_.error.clear();
    file_.clear();
}

// Clamps the target to the video: from 10 s, a relative seek of -15 lands on 0. Landing on the
// duration counts as ended and pauses, while seeking back from there clears ended but stays paused
// until play(). The last argument changes nothing here.
void FakeVideoBackend::seek(double seconds, SeekMode mode, bool)
{
    advance();
    if (!status_.loaded)
        return;
    ++seeks_;
    const double target = mode == SeekMode::Relative ? status_.positionS + seconds : seconds;
    status_.positionS = std::clamp(target, 0.0, status_.durationS);
    status_.ended = status_.positionS >= status_.durationS;
    if (status_.ended)
        status_.paused = true;
}

void FakeVideoBackend::setVolume(double volume) { status_.volume = std::clamp(volume, 0.0, 100.0); }

void FakeVideoBackend::setMuted(bool muted) { status_.muted = muted; }

void FakeVideoBackend::setCaptionsVisible(bool visible) { status_.captionsVisible = visible; }

void FakeVideoBackend::setSpeed(double speed)
{
    // Time up to now is charged at the old speed before the new one applies.
    advance();
    status_.speed = std::clamp(speed, 0.25, 2.0);
}

void FakeVideoBackend::update() { advance(); }

void FakeVideoBackend::startBuffering(double fill)
{
    advance();
    status_.buffering = true;
    status_.cacheFill = std::clamp(fill, 0.0, 1.0);
}

void FakeVideoBackend::endBuffering()
{
    advance();
    status_.buffering = false;
    status_.cacheFill = 0.0;
}

// Truncates, so the index changes every thirtieth of a second of video: 0.5 s is picture 15.
int FakeVideoBackend::pictureIndex() const { return int(status_.positionS * 30); }

bool FakeVideoBackend::newPicture() const
{
    return status_.loaded && (frameKey_.empty() || shownPicture_ != pictureIndex());
}

// ---- [SECTION] Picture ----------------------------------------------------

VideoFrame FakeVideoBackend::frame(int w, int h)
{
    // An empty frame leaves the cached picture and shownPicture_ untouched.
    if (!status_.loaded || w <= 0 || h <= 0)
        return {};
    // With no slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    const std::string name = plainText(file_.substr(file_.find_last_of('/') + 1));
    const std::string time = clockText(status_.positionS) + " / " + clockText(status_.durationS);
    const std::string key = std::to_string(w) + "x" + std::to_string(h) + "|" + std::to_string(pictureIndex());
    const bool fresh = key != frameKey_;
    if (fresh) {
        frameKey_ = key;
        frameW_ = w;
        frameH_ = h;
        pixels_.assign(std::size_t(w) * std::size_t(h) * 4, 0);
        Canvas c{pixels_, w, h};
        // The picture keeps 16:9 inside the given size, like a real player's letterbox.
        int pw = w, ph = w * 9 / 16;
        // Fits by width first, then by height if that is too tall: 1000 x 360 would need 562 rows,
        // so the picture becomes 640 x 360 with 180 black columns on the left.
        if (ph > h) {
            ph = h;
            pw = h * 16 / 9;
        }
        const int px = (w - pw) / 2, py = (h - ph) / 2;
        c.fill(0, 0, w, h, 0, 0, 0);
        for (int y = 0; y < ph; ++y) {
            // Brightens downwards, from 24 in the top row to just under 54 in the bottom one.
            const int shade = 24 + 30 * y / std::max(1, ph);
            c.fill(px, py + y, px + pw, py + y + 1, std::uint8_t(shade / 2), std::uint8_t(shade / 2 + 4),
                std::uint8_t(shade + 12));
        }
        const int scale = std::max(1, pw / 160);
        c.text(name, px + (pw - c.textWidth(name, scale)) / 2, py + ph / 3, scale, 230, 225, 210);
        const int small = std::max(1, scale / 2);
        c.text(time, px + (pw - c.textWidth(time, small)) / 2, py + ph / 3 + 12 * scale, small, 170, 170, 190);
        const double f = status_.durationS > 0 ? status_.positionS / status_.durationS : 0.0;
        c.fill(px, py + ph - 3 * small, px + int(pw * f), py + ph, 244, 177, 53);
    }
    shownPicture_ = pictureIndex();
    // The frame points into pixels_, so its data holds only until a later call redraws the buffer.
    // The final flag tells whether this call redrew it.
    return {pixels_.data(), frameW_, frameH_, std::size_t(frameW_) * 4, fresh};
}
