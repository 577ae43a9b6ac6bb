// What the catalogue reads of the asset files as it loads: a picture's
// file and a sound's are opened in place, not copied, a picture's whole
// file checked chunk by chunk (a damaged one named at once), and a reader's
// partial read returns the file's first bytes (all of a short file), or
// names a missing one.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "assets/png_file.h"
#include "backends/headless/file_asset_reader.h"
#include "backends/headless/virtual_clock.h"
#include "temp_dir.h"

namespace {

// The built assets' reader, counting the bytes it hands out per file.
class CountingReader : public FileAssetReader {
public:
    CountingReader() : FileAssetReader(TABUH_ASSET_DIR) {}
    std::vector<std::uint8_t> read(const std::string& path) const override
    {
        auto b = FileAssetReader::read(path);
        bytes[path] += b.size();
        return b;
    }
    std::vector<std::uint8_t> readStart(const std::string& path, std::size_t n) const override
    {
        auto b = FileAssetReader::readStart(path, n);
        bytes[path] += b.size();
        return b;
    }
    std::shared_ptr<const FileBytes> open(const std::string& path) const override
    {
        auto f = FileAssetReader::open(path);
        opened[path] += f->bytes().size();
        return f;
    }
    mutable std::map<std::string, std::size_t> bytes;
    mutable std::map<std::string, std::size_t> opened;  // the sizes of the files opened whole
};

TEST(CatalogueReads, APicturesFileIsCheckedInPlaceNeverCopied)
{
    VirtualClock clock;
    CountingReader reader;
    AppCore core(clock, reader);
    const auto names = core.assets().pictureNames();
    ASSERT_GT(names.size(), 20u);
    for (const auto& name : names) {
        const std::string path = AssetCatalogue::picturePath(name);
        EXPECT_EQ(reader.bytes[path], 0u) << path << " is copied";
        EXPECT_EQ(reader.opened[path], FileAssetReader(TABUH_ASSET_DIR).read(path).size()) << path;
        const auto p = core.assets().newPicture(name);
        EXPECT_GT(p->bounds().w, 0) << name;
    }
    // The sounds are opened whole (mapped), never copied out with read.
    for (const std::string name : {"Cik", "Hard"}) {
        const std::string path = AssetCatalogue::soundPath(name);
        EXPECT_EQ(reader.bytes[path], 0u) << path;
        EXPECT_EQ(reader.opened[path], FileAssetReader(TABUH_ASSET_DIR).read(path).size()) << path;
    }
}

struct StartCase {
    const char* name;
    std::size_t asked;
    bool wholeFile;  // the file is shorter than asked
};

TEST(CatalogueReads, AReadersStartIsTheFilesFirstBytes)
{
    const FileAssetReader reader(TABUH_ASSET_DIR);
    const std::string path = AssetCatalogue::picturePath("logo");
    const auto whole = reader.read(path);
    ASSERT_GT(whole.size(), 100u);
    const StartCase cases[] = {
        {"Nothing", 0, false},
        {"AHeader", 33, false},
        {"AllButOne", whole.size() - 1, false},
        {"ExactlyAll", whole.size(), true},
        {"MoreThanThereIs", whole.size() + 4096, true},
    };
    for (const auto& c : cases) {
        const auto start = reader.readStart(path, c.asked);
        const std::size_t expected = c.wholeFile ? whole.size() : c.asked;
        ASSERT_EQ(start.size(), expected) << c.name;
        EXPECT_TRUE(std::equal(start.begin(), start.end(), whole.begin())) << c.name;
    }
    EXPECT_THROW(reader.readStart("pictures/no_such_picture.png", 33), std::runtime_error);
}

TEST(PngFile, TheCrcIsTheStandardOne)
{
    const std::string check = "123456789";
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(check.data()), check.size());
    EXPECT_EQ(PngFile::crc32(bytes), 0xCBF43926u);
    EXPECT_EQ(PngFile::crc32(bytes.subspan(4), PngFile::crc32(bytes.first(4))), 0xCBF43926u);
    EXPECT_EQ(PngFile::crc32({}), 0u);
}

struct PngDamage {
    const char* name;
    void (*damage)(std::vector<std::uint8_t>&);
    const char* says;  // part of the message
};

// A picture damaged anywhere in its file is refused whole, naming the file.
TEST(PngFile, ADamagedFileIsRefusedNamingIt)
{
    const std::vector<std::uint8_t> good = FileAssetReader(TABUH_ASSET_DIR).read(AssetCatalogue::picturePath("logo"));
    const PngFile::Size size = PngFile::check(good, "logo.png");
    EXPECT_GT(size.w, 0u);
    EXPECT_GT(size.h, 0u);
    const PngDamage cases[] = {
        {"CutToTwoThirds", [](auto& b) { b.resize(b.size() * 2 / 3); }, "runs past the end"},
        {"CutToTheHeader", [](auto& b) { b.resize(33); }, "cut short"},
        {"LastByteGone", [](auto& b) { b.pop_back(); }, "cut short"},
        {"AByteOfTheBodyFlipped", [](auto& b) { b[b.size() / 2] ^= 0x10; }, "CRC does not match"},
        {"ALengthGrown", [](auto& b) { b[33] = 0x7F; }, "runs past the end"},
        {"BytesAfterTheEnd", [](auto& b) { b.push_back(0); }, "after the end chunk"},
        {"NotAPng", [](auto& b) { b[1] = 'Q'; }, "not a PNG"},
        {"AHugeSide", [](auto& b) { b[16] = 0x40; }, "bad image size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> b = good;
        c.damage(b);
        try {
            PngFile::check(b, "pictures/logo.png");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("corrupt picture file pictures/logo.png: "), std::string::npos) << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
        }
    }
}

// The app refuses to start on a damaged picture, whichever screen shows it,
// before anything is drawn.
TEST(PngFile, TheCatalogueNamesADamagedPictureAtLoad)
{
    namespace fs = std::filesystem;
    TempDir dir("damaged-picture");
    const fs::path built(TABUH_ASSET_DIR);
    for (const auto& entry : fs::directory_iterator(built))
        if (entry.path().filename() != "pictures")
            fs::create_directory_symlink(entry.path(), dir.path / entry.path().filename());
    fs::create_directories(dir.path / "pictures");
    const std::string bad = "bg_info";
    for (const auto& entry : fs::directory_iterator(built / "pictures"))
        if (entry.path().stem() != bad)
            fs::create_symlink(entry.path(), dir.path / "pictures" / entry.path().filename());
    std::vector<std::uint8_t> b = FileAssetReader(TABUH_ASSET_DIR).read(AssetCatalogue::picturePath(bad));
    b[b.size() / 2] ^= 0x01;
    std::ofstream(dir.path / AssetCatalogue::picturePath(bad), std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    VirtualClock clock;
    FileAssetReader reader(dir.path.string());
    try {
        AppCore core(clock, reader);
        ADD_FAILURE() << "a damaged picture was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(bad + ".png"), std::string::npos) << e.what();
    }
}

}  // namespace
