/*
 * Converts the asset index between its line-based text and its two maps. parse splits each line
 * into words, checks the numbers with count and stops at the first bad line, so a returned index
 * holds only values within the limits. text writes the same form back in name order.
 */
#include "assets/asset_index.h"

#include <charconv>
#include <stdexcept>
#include <vector>

namespace {

// The words are views into the line, so the text must outlive them. Treating '\r' as a space lets
// files with Windows line ends parse: "sound Cik 1 900\r" gives four words.
std::vector<std::string_view> words(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r')
            ++j;
        if (j > i)
            out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// A whole word as a whole number in 1..max, or none.
bool count(std::string_view w, std::uint64_t max, std::uint64_t& out)
{
    const auto r = std::from_chars(w.data(), w.data() + w.size(), out);
    // The end check refuses trailing characters such as "12x", which from_chars alone would accept
    // as 12.
    return r.ec == std::errc() && r.ptr == w.data() + w.size() && out >= 1 && out <= max;
}

}  // namespace

AssetIndex AssetIndex::parse(std::string_view text, const std::string& where)
{
    AssetIndex index;
    std::size_t lineNo = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without '\n' is still read; emptying text then ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNo;
        const auto w = words(line);
        if (w.empty())
            continue;
        auto fail = [&](const std::string& why) {
            throw std::runtime_error("corrupt asset index " + where + " line " + std::to_string(lineNo) + ": " + why);
        };
        if (w.size() != 4 || (w[0] != "picture" && w[0] != "sound"))
            fail("expected \"picture NAME W H\" or \"sound NAME CHANNELS FRAMES\"");
        const std::string name(w[1]);
        std::uint64_t a = 0, b = 0;
        if (w[0] == "picture") {
            // These limits also make the narrowing casts below lossless.
            if (!count(w[2], 16384, a) || !count(w[3], 16384, b))
                fail("bad picture size for " + name);
            // emplace leaves an existing entry alone and reports it, which is how a repeated name
            // is caught.
            if (!index.pictures.emplace(name, PictureSize{std::uint32_t(a), std::uint32_t(b)}).second)
                fail("picture " + name + " listed twice");
        } else {
            if (!count(w[2], 2, a) || !count(w[3], std::uint64_t(48000) * 3600, b))
                fail("bad sound length for " + name);
            if (!index.sounds.emplace(name, SoundLength{int(a), std::size_t(b)}).second)
                fail("sound " + name + " listed twice");
        }
    }
    return index;
}

std::string AssetIndex::text() const
{
    std::string out;
    // The maps are sorted, so equal indexes always give identical text.
    for (const auto& [name, p] : pictures)
        out += "picture " + name + " " + std::to_string(p.w) + " " + std::to_string(p.h) + "\n";
    for (const auto& [name, s] : sounds)
        out += "sound " + name + " " + std::to_string(s.channels) + " " + std::to_string(s.frames) + "\n";
    return out;
}
