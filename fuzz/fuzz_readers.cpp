// One libFuzzer target per reader of outside bytes, chosen when built
// (TABUH_FUZZ_READER): the WAV reader with its tail-peak chunk, the WebVTT
// reader, the artwork data's reader, the draw list's codec and the asset
// index. Each takes any bytes: it either refuses them with its own error
// or gives a result that holds its reader's promises, which are checked:
//   - a WAV file's parts lie within its bytes, and encoding what it read
//     reads back the same;
//   - a caption track's cues start in order, each ending after its start;
//   - artwork's boxes and text sizes lie within their ranges;
//   - a decoded draw list encodes to bytes that decode to the same list,
//     and encode again to the very same bytes;
//   - an asset index's text form reads back as the same index.
// Anything else (a crash, a sanitizer's report, an exception of another
// kind) stops the fuzzer with the input that caused it.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "assets/artwork.h"
#include "assets/asset_index.h"
#include "assets/wav_file.h"
#include "draw/draw_list_codec.h"
#include "services/stage.h"
#include "video/caption_track.h"

namespace {

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "promise broken: %s\n", what.c_str());
    std::abort();
}

void wav(std::span<const std::uint8_t> bytes)
{
    WavLayout layout;
    try {
        layout = WavFile::parse(bytes, "input.wav");
    } catch (const std::runtime_error&) {
        return;
    }
    if (layout.dataOffset > bytes.size() || layout.dataBytes > bytes.size() - layout.dataOffset)
        fail("the samples lie outside the file");
    if (layout.hasPeaks &&
        (layout.peaksOffset > bytes.size() || layout.peakCount > (bytes.size() - layout.peaksOffset) / 2))
        fail("the tail peaks lie outside the file");
    const WavData data = WavFile::readMemory(bytes, "input.wav");
    const WavData again = WavFile::readMemory(WavFile::encode(data), "again.wav");
    if (again.samples != data.samples || again.tailPeaks != data.tailPeaks || again.channels != data.channels)
        fail("a WAV file read, written and read again differs");
}

void vtt(std::span<const std::uint8_t> bytes)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    CaptionTrack track;
    try {
        track = CaptionTrack::parse(text);
    } catch (const std::runtime_error&) {
        return;
    }
    double last = -1;
    for (const auto& c : track.cues()) {
        if (!(c.startS >= 0) || !(c.endS > c.startS))
            fail("a cue ends before it starts");
        if (c.startS < last)
            fail("cues out of order");
        last = c.startS;
        (void)track.indexAt(c.startS);
        (void)track.startedBy(c.endS);
    }
}

void artwork(std::span<const std::uint8_t> bytes)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    Artwork art;
    try {
        art = Artwork::parse(text, "input.json");
    } catch (const std::runtime_error&) {
        return;
    }
    auto within = [](const Rect& r) {
        return r.x >= -kStageWidth && r.x <= 2 * kStageWidth && r.y >= -kStageHeight && r.y <= 2 * kStageHeight &&
               r.w >= 1 && r.w <= 2 * kStageWidth && r.h >= 1 && r.h <= 2 * kStageHeight;
    };
    for (const auto& [name, s] : art.screens()) {
        for (const auto& t : s.texts)
            if (!within(t.box) || t.size < 4 || t.size > 160)
                fail("a text of " + name + " out of range");
        for (const auto& i : s.images)
            if (!within(i.box))
                fail("an image of " + name + " out of range");
        for (const auto& [role, b] : s.buttons)
            if (!within(b.box))
                fail("button " + role + " of " + name + " out of range");
    }
    (void)art.pictureNames();
}

void codec(std::span<const std::uint8_t> bytes)
{
    DrawList list;
    try {
        list = decodeDrawList(bytes);
    } catch (const std::invalid_argument&) {
        return;
    }
    // A list leaves out what cannot be seen (a clear fill, an empty text),
    // so its bytes may be fewer than those read; read again, they are the same list.
    const std::vector<std::uint8_t> again = encodeDrawList(list);
    if (!(decodeDrawList(again).items() == list.items()))
        fail("a draw list encoded and decoded again differs");
    const std::vector<std::uint8_t> third = encodeDrawList(decodeDrawList(again));
    if (third != again) {
        const auto at = std::mismatch(third.begin(), third.end(), again.begin(), again.end());
        fail("a draw list's bytes change when read and written again, at byte " +
             std::to_string(at.second - again.begin()));
    }
}

void index(std::span<const std::uint8_t> bytes)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    AssetIndex read;
    try {
        read = AssetIndex::parse(text, "input.txt");
    } catch (const std::runtime_error&) {
        return;
    }
    if (!(AssetIndex::parse(read.text(), "again.txt") == read))
        fail("an asset index written and read again differs");
}

}  // namespace

// The readers in the order of their numbers (TABUH_FUZZ_READER, from 1).
void (*const kReaders[])(std::span<const std::uint8_t>) = {wav, vtt, artwork, codec, index};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static_assert(TABUH_FUZZ_READER >= 1 && TABUH_FUZZ_READER <= std::size(kReaders), "no such reader");
    kReaders[TABUH_FUZZ_READER - 1](std::span<const std::uint8_t>(data, size));
    return 0;
}
