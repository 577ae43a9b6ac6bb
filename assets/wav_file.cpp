/*
 * Turns WAV bytes into samples and samples back into WAV bytes, and converts samples between
 * 16-bit and float. On the way in, readFile loads the bytes and hands them to readMemory, which
 * lets parse check the structure and record offsets before decode16 copies values out. On the way
 * out, writeFile has encode build the complete image in memory before it touches the disk. The
 * functions share no mutable state, and multi-byte values are assembled byte by byte, so the
 * host's byte order and alignment don't matter.
 */
#include "assets/wav_file.h"

#include "platform/sound_data.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

std::uint32_t readU32(const std::uint8_t* p)
{
    // Each byte is widened to unsigned before shifting; p[3] << 24 as a plain int could run into
    // the sign bit. The bytes 80 BB 00 00 give 0xBB80, which is 48000.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t readU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void putU16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Copies exactly four characters and no terminator, so a shorter name needs its padding space, as
// in "fmt ".
void putTag(std::vector<std::uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

bool tagIs(const std::uint8_t* p, const char* tag)
{
    return std::equal(p, p + 4, reinterpret_cast<const std::uint8_t*>(tag));
}

// Marked noreturn because parse relies on it: the code after each check assumes that the check
// held.
[[noreturn]] void fail(const std::string& name, const std::string& what)
{
    throw std::runtime_error(name + ": not a usable WAV file: " + what);
}

}  // namespace

WavData WavFile::readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(path + ": cannot open WAV file");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw std::runtime_error(path + ": read error");
    return readMemory(bytes, path);
}

// Walks the chunks once, noting where the parts lie, then makes the checks that need several
// chunks together. The offsets it returns count from the start of bytes, so they are meaningful
// only with that same buffer.
WavLayout WavFile::parse(std::span<const std::uint8_t> bytes, const std::string& name)
{
    const std::size_t size = bytes.size();
    const std::uint8_t* b = bytes.data();
    if (size < 12)
        fail(name, "file is " + std::to_string(size) + " bytes, shorter than a RIFF header");
    if (!tagIs(b, "RIFF"))
        fail(name, "missing RIFF tag");
    if (!tagIs(b + 8, "WAVE"))
        fail(name, "missing WAVE tag");
    // The RIFF size leaves out its own tag and size field, hence the 8. The sum is 64-bit so that
    // a size near 4 GiB cannot wrap round and pass the check. Bytes beyond riffEnd are ignored.
    const std::uint64_t riffEnd = static_cast<std::uint64_t>(readU32(b + 4)) + 8;
    if (riffEnd > size)
        fail(name, "truncated: RIFF size says " + std::to_string(riffEnd) + " bytes, file has " + std::to_string(size));

    WavLayout out;
    bool haveFmt = false;
    bool haveData = false;
    std::uint32_t peakBlock = 0;
    std::uint64_t pos = 12;
    // A chunk header takes 8 bytes, so a shorter remainder ends the walk without an error.
    while (pos + 8 <= riffEnd) {
        const std::uint8_t* chunk = b + pos;
        const std::uint32_t chunkSize = readU32(chunk + 4);
        const std::uint64_t body = pos + 8;
        // body is 64-bit, so adding a huge chunkSize cannot wrap. Past this check the whole chunk
        // body is readable.
        if (body + chunkSize > riffEnd) {
            const std::string tag(reinterpret_cast<const char*>(chunk), 4);
            fail(name, "chunk '" + tag + "' of " + std::to_string(chunkSize) +
                           " bytes runs past the end of the file (" + std::to_string(riffEnd - body) + " bytes left)");
        }
        if (tagIs(chunk, "fmt ")) {
            // A longer fmt chunk is accepted and its extra bytes are ignored.
            if (chunkSize < 16)
                fail(name, "fmt chunk is " + std::to_string(chunkSize) + " bytes, needs 16");
            const std::uint8_t* f = b + body;
            const int format = readU16(f);
            const int channels = readU16(f + 2);
            const int rate = static_cast<int>(readU32(f + 4));
            const std::uint32_t byteRate = readU32(f + 8);
            const int blockAlign = readU16(f + 12);
            const int bits = readU16(f + 14);
            if (format != 1)
                fail(name, "format " + std::to_string(format) + " is not PCM (1)");
            if (bits != 16)
                fail(name, std::to_string(bits) + "-bit samples, expected 16-bit");
            if (channels != 1 && channels != 2)
                fail(name, std::to_string(channels) + " channels, expected 1 or 2");
            if (rate != kSampleRate)
                fail(name, "sample rate " + std::to_string(rate) + " Hz, expected " + std::to_string(kSampleRate));
            // These two fields follow from the others: stereo must say 4 and 192000, mono 2 and
            // 96000.
            if (blockAlign != channels * 2 || byteRate != static_cast<std::uint32_t>(rate * channels * 2))
                fail(name, "fmt chunk block align / byte rate disagree with 16-bit " + std::to_string(channels) +
                               " channel(s)");
            out.channels = channels;
            out.sampleRate = rate;
            haveFmt = true;
        } else if (tagIs(chunk, kPeakTag)) {
            if (haveData)
                fail(name, std::string("peak chunk '") + kPeakTag + "' comes after the data chunk");
            // Four bytes of block length, then two per entry: 10 bytes hold 3 entries. Exactly 4
            // bytes is a chunk with no entries, which fits only a file with no frames.
            if (chunkSize < 4 || chunkSize % 2 != 0)
                fail(name, "peak chunk of " + std::to_string(chunkSize) + " bytes is not a block length and entries");
            peakBlock = readU32(b + body);
            out.hasPeaks = true;
            out.peaksOffset = static_cast<std::size_t>(body + 4);
            out.peakCount = (chunkSize - 4) / 2;
        } else if (tagIs(chunk, "data")) {
            // With the peak chunk barred after data as well, the order is fixed: fmt and any peaks
            // must both precede the samples.
            if (!haveFmt)
                fail(name, "data chunk comes before the fmt chunk");
            out.dataOffset = static_cast<std::size_t>(body);
            out.dataBytes = chunkSize;
            haveData = true;
        }
        // The padding byte is not counted in chunkSize: a 5-byte body moves pos on by 6. If the
        // last chunk lacks its padding, pos lands one past riffEnd and the loop simply ends.
        pos = body + chunkSize + (chunkSize & 1u);  // chunks are padded to even sizes
    }
    if (!haveFmt)
        fail(name, "no fmt chunk");
    if (!haveData)
        fail(name, "no data chunk");
    const std::uint32_t frameBytes = static_cast<std::uint32_t>(out.channels) * 2;
    if (out.dataBytes % frameBytes != 0)
        fail(name, "data chunk of " + std::to_string(out.dataBytes) + " bytes is not a whole number of " +
                       std::to_string(frameBytes) + "-byte frames");
    // Checked only now because the number of entries depends on the data size, which comes later
    // in the file.
    if (out.hasPeaks) {
        if (peakBlock != SoundData::kPeakBlock)
            fail(name, "peak chunk counts blocks of " + std::to_string(peakBlock) + " frames, expected " +
                           std::to_string(SoundData::kPeakBlock));
        // Rounds up, so a last partial block has its own entry: one frame more than a full block
        // needs two.
        const std::size_t blocks = (out.frames() + SoundData::kPeakBlock - 1) / SoundData::kPeakBlock;
        if (out.peakCount != blocks)
            fail(name, "peak chunk has " + std::to_string(out.peakCount) + " entries, the data's " +
                           std::to_string(out.frames()) + " frames need " + std::to_string(blocks));
        // Going backwards from 0 lets one comparison catch both faults: a negative last entry is
        // below 0, and any other entry must reach the one after it. Entries 900, 900, 300 pass;
        // 300, 900 fails at entry 0.
        int later = 0;
        for (std::size_t i = out.peakCount; i-- > 0;) {
            const int v = static_cast<std::int16_t>(readU16(b + out.peaksOffset + 2 * i));
            if (v < later)
                fail(name, "peak chunk entry " + std::to_string(i) + " (" + std::to_string(v) +
                               ") is below a later one or negative");
            later = v;
        }
    }
    return out;
}

WavData WavFile::readMemory(std::span<const std::uint8_t> bytes, const std::string& name)
{
    const WavLayout layout = parse(bytes, name);
    WavData out;
    out.channels = layout.channels;
    out.sampleRate = layout.sampleRate;
    // The count is of single samples over both channels, not frames, hence bytes divided by 2.
    out.samples = decode16(bytes.data() + layout.dataOffset, layout.dataBytes / 2);
    if (layout.hasPeaks)
        out.tailPeaks = decode16(bytes.data() + layout.peaksOffset, layout.peakCount);
    return out;
}

std::vector<std::int16_t> WavFile::decode16(const std::uint8_t* p, std::size_t count)
{
    std::vector<std::int16_t> out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::int16_t>(readU16(p + 2 * i));
    return out;
}

// Throws std::invalid_argument for data that parse would refuse by its channels, rate, frame count
// or number of peaks, before building any output.
std::vector<std::uint8_t> WavFile::encode(const WavData& data)
{
    if (data.channels != 1 && data.channels != 2)
        throw std::invalid_argument("WAV encode: " + std::to_string(data.channels) + " channels, expected 1 or 2");
    if (data.sampleRate != kSampleRate)
        throw std::invalid_argument("WAV encode: sample rate " + std::to_string(data.sampleRate) + " Hz, expected " +
                                    std::to_string(kSampleRate));
    if (data.samples.size() % static_cast<std::size_t>(data.channels) != 0)
        throw std::invalid_argument("WAV encode: sample count is not a whole number of frames");
    const std::uint64_t dataBytes = static_cast<std::uint64_t>(data.samples.size()) * 2;
    const std::size_t frames = data.samples.size() / static_cast<std::size_t>(data.channels);
    // Only the number of peaks is checked here. The caller must supply values that are not
    // negative and never rise, since parse refuses others.
    if (!data.tailPeaks.empty() &&
        data.tailPeaks.size() != (frames + SoundData::kPeakBlock - 1) / SoundData::kPeakBlock)
        throw std::invalid_argument(
            "WAV encode: " + std::to_string(data.tailPeaks.size()) + " tail peaks do not match the samples' blocks");
    // Chunk header, block length and entries: 3 peaks take 8 + 4 + 6 = 18 bytes. The total is
    // always even, as is the data's, so no padding byte is ever written.
    const std::uint64_t peakBytes = data.tailPeaks.empty() ? 0 : 8 + 4 + 2 * std::uint64_t(data.tailPeaks.size());
    // The RIFF size field is 32-bit and also counts 36 header bytes; this limit keeps the
    // narrowing casts below from losing bits.
    if (dataBytes + peakBytes > 0xFFFFFFFFull - 36)
        throw std::invalid_argument("WAV encode: data too large for a RIFF file");

    std::vector<std::uint8_t> out;
    out.reserve(44 + peakBytes + dataBytes);
    putTag(out, "RIFF");
    // One second of mono is 96000 data bytes, so without peaks this field says 96036 and the file
    // has 96044 bytes.
    putU32(out, static_cast<std::uint32_t>(36 + peakBytes + dataBytes));
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    putU32(out, 16);
    putU16(out, 1);
    putU16(out, static_cast<std::uint16_t>(data.channels));
    putU32(out, static_cast<std::uint32_t>(data.sampleRate));
    putU32(out, static_cast<std::uint32_t>(data.sampleRate * data.channels * 2));
    putU16(out, static_cast<std::uint16_t>(data.channels * 2));
    putU16(out, 16);
    if (!data.tailPeaks.empty()) {
        putTag(out, kPeakTag);
        putU32(out, static_cast<std::uint32_t>(peakBytes - 8));
        putU32(out, static_cast<std::uint32_t>(SoundData::kPeakBlock));
        for (std::int16_t p : data.tailPeaks)
            putU16(out, static_cast<std::uint16_t>(p));
    }
    putTag(out, "data");
    putU32(out, static_cast<std::uint32_t>(dataBytes));
    for (std::int16_t s : data.samples)
        putU16(out, static_cast<std::uint16_t>(s));
    return out;
}

void WavFile::writeFile(const std::string& path, const WavData& data)
{
    // Encoding comes first, so data that encode rejects leaves the disk untouched.
    const std::vector<std::uint8_t> bytes = encode(data);
    // Written beside and renamed over the old file: a process that has the
    // old file mapped keeps its bytes, and never sees a half-written one.
    const std::string part = path + ".part";
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error(path + ": cannot create WAV file");
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a full disk may show only here; the stream has to
    // be tested after this, and before the rename.
    out.close();
    std::error_code ec;
    if (!out) {
        std::filesystem::remove(part, ec);
        throw std::runtime_error(path + ": write error");
    }
    std::filesystem::rename(part, path, ec);
    if (ec) {
        // The text is taken first because remove reuses ec and would overwrite the reason.
        const std::string why = ec.message();
        std::filesystem::remove(part, ec);
        throw std::runtime_error(path + ": cannot replace the WAV file: " + why);
    }
}

std::vector<std::int16_t> WavFile::toInt16(std::span<const float> samples)
{
    std::vector<std::int16_t> out(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Rounds halves away from zero: 0.5 gives 16383.5, stored as 16384. Full scale is 32767 on
        // both sides, so -1 becomes -32767 and only input beyond -1 can reach -32768.
        const double v = std::lround(static_cast<double>(samples[i]) * 32767.0);
        out[i] = static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
    }
    return out;
}

std::vector<float> WavFile::toFloat(std::span<const std::int16_t> samples)
{
    std::vector<float> out(samples.size());
    // Dividing by 32768 maps -32768 to exactly -1 and keeps 32767 just below 1.
    for (std::size_t i = 0; i < samples.size(); ++i)
        out[i] = static_cast<float>(samples[i]) / 32768.0f;
    return out;
}
