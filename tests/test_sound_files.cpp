// Sounds as the catalogue holds them, straight from their files: a sound
// viewed in its mapped file plays exactly what the same file decoded into
// memory played; the tail peaks a file carries are the ones the samples
// give, a file whose peak chunk does not fit its data is refused naming the
// file, and a file without the chunk has its peaks measured; the strokes
// are read ahead as they load, and entering a screen one tap from a level
// asks for that level's song to be read ahead.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "assets/asset_catalogue.h"
#include "assets/wav_file.h"
#include "audio/mixer.h"
#include "backends/headless/file_asset_reader.h"
#include "backends/headless/virtual_clock.h"
#include "backends/posix/mapped_file.h"
#include "platform/held_bytes.h"
#include "tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;

void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& b)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

std::string shippedPath(const std::string& name)
{
    return std::string(TABUH_ASSET_DIR) + "/" + AssetCatalogue::soundPath(name);
}

// A loud made sound (its sum over a few voices makes the limiter work),
// every sample unlike its neighbours, with its tail peaks.
WavData madeSound(int channels, std::size_t frames)
{
    WavData d;
    d.channels = channels;
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            const double env = 1.0 - double(i) / double(frames);
            const double v = 0.8 * env * ((i * (7 + 2 * std::size_t(c))) % 101 / 50.0 - 1.0);
            d.samples.push_back(std::int16_t(v * 32767.0));
        }
    d.tailPeaks = SoundData::measureTailPeaks(d.samples, channels);
    return d;
}

// The sound as it was held before it could be viewed in place: decoded into memory, peaks measured.
std::shared_ptr<const SoundData> decodedSound(const std::string& path)
{
    WavData wav = WavFile::readFile(path);
    auto d = std::make_shared<SoundData>();
    d->name = "decoded";
    d->channels = wav.channels;
    d->pcm = std::move(wav.samples);
    d->measurePeaks();
    return d;
}

// Four voices of the sound at their own offsets, mixed to its end and a
// little past: the limiter reads both the samples and the tail peaks.
std::vector<float> mixFourVoices(const std::shared_ptr<const SoundData>& sound)
{
    Mixer mixer;
    const std::size_t starts[] = {0, 100, 1000, 5000};
    const std::size_t total = sound->frames() + 6000;
    std::vector<float> out(total * Mixer::kChannels);
    std::size_t at = 0;
    VoiceId id = 1;
    for (std::size_t s : starts) {
        if (s > at) {
            mixer.render(out.data() + at * Mixer::kChannels, int(s - at));
            at = s;
        }
        mixer.startVoice(id++, sound, 0);
    }
    while (at < total) {
        const int n = int(std::min<std::size_t>(256, total - at));
        mixer.render(out.data() + at * Mixer::kChannels, n);
        at += std::size_t(n);
    }
    return out;
}

// ---- [SECTION] A mapped sound plays what the decoded one did ---------------

struct PlayCase {
    const char* label;
    const char* shipped;  // a shipped sound's name, or nullptr for a made one
    int channels;         // of the made one
};

class MappedSound : public testing::TestWithParam<PlayCase> {};

TEST_P(MappedSound, PlaysBitExactWhatTheDecodedOneDid)
{
    const PlayCase& c = GetParam();
    TempDir dir(c.label);
    std::string path;
    if (c.shipped) {
        path = shippedPath(c.shipped);
    } else {
        path = (dir.path / "made.wav").string();
        WavFile::writeFile(path, madeSound(c.channels, 30000));
    }
    auto mapped = std::make_shared<const SoundData>(
        AssetCatalogue::soundFromFile(MappedFile::open(path), "mapped", path, SoundData::Kind::Stroke));
    const auto decoded = decodedSound(path);
    ASSERT_TRUE(mapped->pcm.empty()) << "the samples were copied, not viewed in place";
    ASSERT_NE(mapped->file, nullptr);
    ASSERT_EQ(mapped->channels, c.shipped ? mapped->channels : c.channels);
    ASSERT_EQ(mapped->frames(), decoded->frames());
    EXPECT_EQ(mapped->tailPeak, decoded->tailPeak);

    const auto a = mixFourVoices(mapped);
    const auto b = mixFourVoices(decoded);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0) << "the mixes differ";
    float peak = 0;
    for (float v : a)
        peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.25f) << "the mix is too quiet to show a difference";
}

INSTANTIATE_TEST_SUITE_P(Sounds, MappedSound,
    testing::Values(PlayCase{"ShippedMonoStroke", "Cik", 1}, PlayCase{"ShippedStereoSong", "Hard", 2},
        PlayCase{"MadeMono", nullptr, 1}, PlayCase{"MadeStereo", nullptr, 2}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- [SECTION] The peak chunk ----------------------------------------------

TEST(PeakChunk, EveryShippedSoundCarriesThePeaksItsSamplesGive)
{
    const FileAssetReader reader(TABUH_ASSET_DIR);
    std::vector<std::string> names = AssetCatalogue::strokeNames();
    names.insert(names.end(), AssetCatalogue::songNames().begin(), AssetCatalogue::songNames().end());
    for (const auto& name : names) {
        const std::string path = AssetCatalogue::soundPath(name);
        const auto file = reader.open(path);
        ASSERT_TRUE(WavFile::parse(file->bytes(), path).hasPeaks) << path << " ships without its peaks";
        const SoundData stored = AssetCatalogue::soundFromFile(file, name, path, SoundData::Kind::Stroke);

        // The same file without the chunk: its peaks are measured, and must be the stored ones.
        WavData wav = WavFile::readMemory(file->bytes(), path);
        wav.tailPeaks.clear();
        const auto bare = std::make_shared<const HeldBytes>(WavFile::encode(wav));
        ASSERT_FALSE(WavFile::parse(bare->bytes(), "bare").hasPeaks);
        const SoundData measured = AssetCatalogue::soundFromFile(bare, name, "bare", SoundData::Kind::Stroke);
        ASSERT_FALSE(measured.tailPeak.empty()) << name;
        EXPECT_EQ(measured.tailPeak, stored.tailPeak) << name;
        EXPECT_TRUE(std::equal(measured.samples().begin(), measured.samples().end(), stored.samples().begin(),
            stored.samples().end()))
            << name;
    }
}

TEST(PeakChunk, RoundTripsAndSitsBeforeTheData)
{
    for (int channels : {1, 2}) {
        const WavData d = madeSound(channels, 1001);  // 4 blocks, the last one short
        const auto bytes = WavFile::encode(d);
        const WavLayout layout = WavFile::parse(bytes, "mem.wav");
        ASSERT_TRUE(layout.hasPeaks);
        EXPECT_EQ(layout.peakCount, 4u);
        EXPECT_LT(layout.peaksOffset, layout.dataOffset);
        const WavData back = WavFile::readMemory(bytes, "mem.wav");
        EXPECT_EQ(back.samples, d.samples);
        EXPECT_EQ(back.tailPeaks, d.tailPeaks);
    }
    WavData wrong = madeSound(1, 1001);
    wrong.tailPeaks.pop_back();
    EXPECT_THROW(WavFile::encode(wrong), std::invalid_argument);
}

// Offsets in a file WavFile::encode writes with peaks: the peak chunk right after "fmt ".
constexpr std::size_t kPeakTagAt = 36, kPeakSizeAt = 40, kPeakBlockAt = 44, kPeakEntriesAt = 48;

std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

void putU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

void putI16(std::vector<std::uint8_t>& b, std::size_t at, std::int16_t v)
{
    b[at] = std::uint8_t(std::uint16_t(v) & 0xff);
    b[at + 1] = std::uint8_t(std::uint16_t(v) >> 8);
}

// Changes the peak chunk's size by delta bytes at its end, keeping the RIFF size true.
void resizePeaks(std::vector<std::uint8_t>& b, int delta)
{
    const std::size_t end = kPeakEntriesAt + u32(b, kPeakSizeAt) - 4;
    if (delta > 0)
        b.insert(b.begin() + std::ptrdiff_t(end), std::size_t(delta), 0);
    else
        b.erase(b.begin() + std::ptrdiff_t(end) + delta, b.begin() + std::ptrdiff_t(end));
    putU32(b, kPeakSizeAt, std::uint32_t(int(u32(b, kPeakSizeAt)) + delta));
    putU32(b, 4, std::uint32_t(b.size() - 8));
}

struct LyingPeaks {
    const char* label;
    std::function<void(std::vector<std::uint8_t>&)> corrupt;
    const char* fault;  // expected in the message
};

std::ostream& operator<<(std::ostream& os, const LyingPeaks& c) { return os << c.label; }

const LyingPeaks kLyingPeaks[] = {
    {"OneEntryShort", [](auto& b) { resizePeaks(b, -2); }, "entries, the data's"},
    {"OneEntryTooMany", [](auto& b) { resizePeaks(b, 2); }, "entries, the data's"},
    {"NoEntriesAtAll", [](auto& b) { resizePeaks(b, -int(u32(b, kPeakSizeAt) - 4)); }, "entries, the data's"},
    {"NotEvenABlockLength", [](auto& b) { resizePeaks(b, -int(u32(b, kPeakSizeAt))); }, "not a block length"},
    {"PastTheEnd", [](auto& b) { putU32(b, kPeakSizeAt, std::uint32_t(b.size())); }, "runs past the end"},
    {"OtherBlockLength", [](auto& b) { putU32(b, kPeakBlockAt, 512); }, "blocks of 512 frames"},
    {"RisingAlongTheFile", [](auto& b) { putI16(b, kPeakEntriesAt, 0); }, "below a later one"},
    {"Negative", [](auto& b) { putI16(b, kPeakEntriesAt + 2 * 3, -5); }, "negative"},
    {"AfterTheData",
        [](auto& b) {
            // Move the whole peak chunk behind the data chunk.
            const std::size_t len = 8 + u32(b, kPeakSizeAt);
            std::vector<std::uint8_t> chunk(b.begin() + kPeakTagAt, b.begin() + std::ptrdiff_t(kPeakTagAt + len));
            b.erase(b.begin() + kPeakTagAt, b.begin() + std::ptrdiff_t(kPeakTagAt + len));
            b.insert(b.end(), chunk.begin(), chunk.end());
        },
        "after the data chunk"},
};

class PeakChunkLies : public testing::TestWithParam<LyingPeaks> {};

TEST_P(PeakChunkLies, IsRefusedNamingTheFile)
{
    std::vector<std::uint8_t> b = WavFile::encode(madeSound(2, 1001));
    ASSERT_EQ(std::memcmp(b.data() + kPeakTagAt, WavFile::kPeakTag, 4), 0);
    GetParam().corrupt(b);
    TempDir dir(GetParam().label);
    const std::string path = (dir.path / "Lying.wav").string();
    writeBytes(path, b);
    try {
        AssetCatalogue::soundFromFile(MappedFile::open(path), "Lying", path, SoundData::Kind::Stroke);
        FAIL() << "accepted";
    } catch (const std::runtime_error& e) {
        const std::string msg = e.what();
        EXPECT_NE(msg.find(path), std::string::npos) << msg;
        EXPECT_NE(msg.find(GetParam().fault), std::string::npos) << msg;
    }
}

INSTANTIATE_TEST_SUITE_P(Corruptions, PeakChunkLies, testing::ValuesIn(kLyingPeaks),
    [](const testing::TestParamInfo<LyingPeaks>& info) { return std::string(info.param.label); });

TEST(PeakChunk, ASongWhosePeaksLieStopsTheStartNamingIt)
{
    TempDir root("start");
    for (const char* d : {"artwork", "sounds", "pictures"})
        fs::copy(fs::path(TABUH_ASSET_DIR) / d, root.path / d, fs::copy_options::recursive);
    const fs::path song = root.path / AssetCatalogue::soundPath("Medium");
    std::ifstream in(song, std::ios::binary);
    std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    ASSERT_EQ(std::memcmp(b.data() + kPeakTagAt, WavFile::kPeakTag, 4), 0);
    resizePeaks(b, -2);
    writeBytes(song, b);
    VirtualClock clock;
    FileAssetReader reader(root.path.string());
    std::string message;
    try {
        AppCore core(clock, reader);
    } catch (const std::runtime_error& e) {
        message = e.what();
    }
    EXPECT_NE(message.find(reader.describe(AssetCatalogue::soundPath("Medium"))), std::string::npos)
        << "message: \"" << message << "\"";
}

// ---- [SECTION] The mapped file ---------------------------------------------

TEST(MappedFileTest, HoldsTheFilesBytesAndNamesAMissingOne)
{
    TempDir dir("map");
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> files = {{"empty", {}}, {"one", {42}},
        {"page", std::vector<std::uint8_t>(4096, 7)}, {"odd", {1, 2, 3, 4, 5}}};
    for (const auto& [name, content] : files) {
        const fs::path p = dir.path / name;
        writeBytes(p, content);
        const auto f = MappedFile::open(p.string());
        const auto bytes = f->bytes();
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), content.begin(), content.end())) << name;
        f->readAhead(bytes);  // never fails, whatever it is asked
        fs::remove(p);        // the mapping outlives the file's name
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), content.begin(), content.end())) << name;
    }
    const std::string missing = (dir.path / "no_such.wav").string();
    try {
        MappedFile::open(missing);
        FAIL() << "a missing file was opened";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
    EXPECT_THROW(MappedFile::open(dir.path.string()), std::runtime_error) << "a folder is not a file";
}

TEST(MappedFileTest, KeepsItsBytesWhenTheSoundIsWrittenAgain)
{
    TempDir dir("rewrite");
    const std::string path = (dir.path / "again.wav").string();
    const WavData first = madeSound(2, 3000), second = madeSound(1, 500);
    WavFile::writeFile(path, first);
    const auto mapped = MappedFile::open(path);
    const std::vector<std::uint8_t> before(mapped->bytes().begin(), mapped->bytes().end());
    WavFile::writeFile(path, second);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), mapped->bytes().begin(), mapped->bytes().end()))
        << "a mapping saw the file change under it";
    EXPECT_EQ(WavFile::readMemory(mapped->bytes(), path).samples, first.samples);
    EXPECT_EQ(WavFile::readMemory(MappedFile::open(path)->bytes(), path).samples, second.samples);
    EXPECT_FALSE(fs::exists(path + ".part"));
}

// ---- [SECTION] Read ahead --------------------------------------------------

// The built assets' reader, noting every file whose bytes are asked to be read ahead.
class ReadAheadLog : public FileAssetReader {
public:
    ReadAheadLog() : FileAssetReader(TABUH_ASSET_DIR) {}
    std::shared_ptr<const FileBytes> open(const std::string& path) const override
    {
        return std::make_shared<const Noted>(FileAssetReader::open(path), path, readAhead);
    }
    mutable std::vector<std::string> readAhead;

private:
    class Noted : public FileBytes {
    public:
        Noted(std::shared_ptr<const FileBytes> inner, std::string path, std::vector<std::string>& log)
            : inner_(std::move(inner)), path_(std::move(path)), log_(log)
        {
        }
        std::span<const std::uint8_t> bytes() const override { return inner_->bytes(); }
        void readAhead(std::span<const std::uint8_t> part) const override
        {
            log_.push_back(path_);
            inner_->readAhead(part);
        }

    private:
        std::shared_ptr<const FileBytes> inner_;
        std::string path_;
        std::vector<std::string>& log_;
    };
};

TEST(ReadAhead, AtLoadEveryStrokeComesInAndNoSong)
{
    VirtualClock clock;
    ReadAheadLog reader;
    AppCore core(clock, reader);
    std::set<std::string> ahead(reader.readAhead.begin(), reader.readAhead.end());
    std::set<std::string> strokes;
    for (const auto& n : AssetCatalogue::strokeNames())
        strokes.insert(AssetCatalogue::soundPath(n));
    EXPECT_EQ(ahead, strokes);
}

struct ReadAheadCase {
    const char* label;
    std::vector<std::string> taps;     // from the main menu
    std::set<std::string> songsAhead;  // the songs read ahead on the way, each asked for once
};

TEST(ReadAhead, AScreenOneTapFromALevelReadsItsSongAheadOnce)
{
    const ReadAheadCase cases[] = {
        {"TheGameMenu", {"game"}, {}},
        {"TheEasyMenu", {"game", "Easy"}, {"Easy_R1"}},
        {"TheMediumMenu", {"game", "Medium"}, {"Medium"}},
        {"TheHardMenu", {"game", "Hard"}, {"Hard"}},
        {"AChoiceOfPatterns", {"game", "Hard", "Rebana"}, {"Hard"}},
        {"ALevelItself", {"game", "Medium", "Tam"}, {"Medium"}},
        {"AMenuOfNoLevels", {"info"}, {}},
    };
    for (const auto& c : cases) {
        VirtualClock clock;
        ReadAheadLog reader;
        AppCore core(clock, reader);
        core.app().runFrames(kIntroFrames);
        reader.readAhead.clear();
        for (const auto& tap : c.taps)
            ASSERT_TRUE(core.app().tapRole(tap)) << c.label << ": " << tap;
        EXPECT_EQ(reader.readAhead.size(), c.songsAhead.size()) << c.label << ": a song asked for twice";
        std::set<std::string> songs;
        for (const auto& path : reader.readAhead) {
            const std::string name = fs::path(path).stem().string();
            songs.insert(name);
            EXPECT_EQ(AssetCatalogue::soundPath(name), path) << c.label;
        }
        EXPECT_EQ(songs, c.songsAhead) << c.label;
    }
}

// The system is asked once per song and run: a screen entered again (a
// menu left and shown again, as a learner goes back and forth) asks nothing.
TEST(ReadAhead, AScreenEnteredAgainAsksNothingMore)
{
    VirtualClock clock;
    ReadAheadLog reader;
    AppCore core(clock, reader);
    core.app().runFrames(kIntroFrames);
    ASSERT_TRUE(core.app().tapRole("game"));
    reader.readAhead.clear();
    ASSERT_TRUE(core.app().tapRole("Hard"));
    EXPECT_EQ(reader.readAhead, std::vector<std::string>{AssetCatalogue::soundPath("Hard")});
    for (int round = 0; round < 3; ++round) {
        reader.readAhead.clear();
        ASSERT_TRUE(core.app().tapRole("back"));
        ASSERT_TRUE(core.app().tapRole("Hard"));
        EXPECT_TRUE(reader.readAhead.empty()) << "round " << round << ": " << reader.readAhead.size();
    }
}

}  // namespace
