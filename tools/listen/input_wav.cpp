/*
 * Turns the bytes of a WAV file into one mono float signal and its rate. read loads the whole file
 * and hands it to decode, which walks the chunks in file order and keeps the format fields until
 * the data chunk turns up. There it checks them, mixes the frames down and returns at once, so
 * chunks after the samples are not looked at.
 */
#include "input_wav.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

std::uint32_t le32(const unsigned char* p)
{
    // The top byte is widened to unsigned first, since shifting a value of 128 or more by 24 would
    // not fit an int. Bytes 80 BB 00 00 give 0xBB80, which is 48000.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

InputWav InputWav::read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open it");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw std::runtime_error("cannot read it");
    return decode(bytes);
}

InputWav InputWav::decode(std::span<const unsigned char> b)
{
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        throw std::runtime_error("not a RIFF WAVE file");
    int format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::uint32_t size = le32(b.data() + at + 4);
        const unsigned char* body = b.data() + at + 8;
        // The loop condition ensures at + 8 is within the buffer, so this subtraction cannot wrap;
        // past this check the whole body is readable.
        if (size > b.size() - at - 8)
            throw std::runtime_error("a chunk runs past the end of the file");
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0) {
            if (size < 16)
                throw std::runtime_error("the format chunk is too short");
            format = le16(body);
            channels = le16(body + 2);
            rate = le32(body + 4);
            bits = le16(body + 14);
            if (format == 0xFFFE) {
                if (size < 40)
                    throw std::runtime_error("the extensible format chunk is too short");
                // In the extensible layout the real format code is the first two bytes of the
                // subformat field, 24 bytes into the body.
                format = le16(body + 24);
            }
            haveFormat = true;
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            if (!haveFormat)
                throw std::runtime_error("the samples come before the format");
            if (!((format == 1 && bits == 16) || (format == 3 && bits == 32)))
                throw std::runtime_error("the samples are neither 16-bit PCM nor 32-bit float");
            if (channels < 1 || channels > 2)
                throw std::runtime_error("only mono and stereo are taken");
            if (rate < 16000 || rate > 192000)
                throw std::runtime_error("the sample rate must be from 16000 to 192000 Hz");
            const std::size_t width = static_cast<std::size_t>(bits / 8) * static_cast<std::size_t>(channels);
            // Division drops an incomplete last frame: 10 bytes of 16-bit stereo, 4 bytes a frame,
            // give 2 frames.
            const std::size_t frames = size / width;
            InputWav out;
            out.rate = rate;
            out.samples.resize(frames);
            for (std::size_t f = 0; f < frames; ++f) {
                double sum = 0;
                for (int c = 0; c < channels; ++c) {
                    const unsigned char* p = body + f * width + static_cast<std::size_t>(c) * (bits / 8);
                    if (bits == 16) {
                        // The cast brings back the sign, so 0x8000 becomes -1.0 and 0x7FFF just
                        // under 1.0.
                        sum += static_cast<std::int16_t>(le16(p)) / 32768.0;
                    } else {
                        const std::uint32_t u = le32(p);
                        float v;
                        std::memcpy(&v, &u, sizeof v);
                        sum += v;
                    }
                }
                out.samples[f] = static_cast<float>(sum / channels);
            }
            return out;
        }
        // Chunks are padded to an even length that size does not count: a 5-byte body moves at by
        // 14.
        at += 8 + size + (size & 1);
    }
    throw std::runtime_error(haveFormat ? "no samples (no data chunk)" : "no format chunk");
}
