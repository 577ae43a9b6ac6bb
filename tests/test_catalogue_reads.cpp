// What the catalogue reads of the asset files as it loads: a picture's
// size comes from its header alone, a sound's file is opened in place, not
// copied, and a reader's partial read returns the file's first bytes (all
// of a short file), or names a missing one.

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "backends/headless/file_asset_reader.h"
#include "backends/headless/virtual_clock.h"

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

TEST(CatalogueReads, APicturesSizeComesFromItsHeaderAlone)
{
    VirtualClock clock;
    CountingReader reader;
    AppCore core(clock, reader);
    const auto names = core.assets().pictureNames();
    ASSERT_GT(names.size(), 20u);
    for (const auto& name : names) {
        const std::string path = AssetCatalogue::picturePath(name);
        ASSERT_TRUE(reader.bytes.count(path)) << path;
        EXPECT_LE(reader.bytes[path], 33u) << path << " is read past its header";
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

}  // namespace
