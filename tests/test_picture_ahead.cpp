// The pictures decoded ahead on threads of their own (the screens one tap
// away), as the drawing takes them while screens change under the threads.
// Built with ThreadSanitizer too.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app_fixture.h"
#include "backends/sdl/picture_decoder.h"
#include "backends/sdl/picture_textures.h"

namespace {

// Reads the built assets, counting each file's reads; the one gated file
// is held back, once its read began, until the test lets it go (or a long
// while passed: then it says so, instead of hanging).
class GatedReader : public AssetReader {
public:
    GatedReader(const AssetReader& inner, std::string gated) : inner_(inner), gated_(std::move(gated)) {}
    std::vector<std::uint8_t> read(const std::string& path) const override
    {
        std::unique_lock lock(mutex_);
        ++reads_[path];
        if (path == gated_) {
            entered_ = true;
            changed_.notify_all();
            if (!changed_.wait_for(lock, std::chrono::seconds(30), [&] { return open_; }))
                heldTooLong_ = true;
        }
        lock.unlock();
        return inner_.read(path);
    }
    std::string describe(const std::string& path) const override { return inner_.describe(path); }
    // Waits until a thread is inside the gated file's read.
    bool waitEntered()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return entered_; });
    }
    void open()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    int reads(const std::string& path) const
    {
        std::lock_guard lock(mutex_);
        auto it = reads_.find(path);
        return it == reads_.end() ? 0 : it->second;
    }
    bool heldTooLong() const
    {
        std::lock_guard lock(mutex_);
        return heldTooLong_;
    }

private:
    const AssetReader& inner_;
    const std::string gated_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable std::map<std::string, int> reads_;
    mutable bool entered_ = false, heldTooLong_ = false;
    bool open_ = false;
};

// An offscreen software renderer.
struct Offscreen {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    Offscreen()
    {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        surface = SDL_CreateRGBSurfaceWithFormat(0, 800, 480, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
    }
    ~Offscreen()
    {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
};

// The texture's pixels equal those of the picture decoded here at the same scale.
bool sameAsDecoded(SDL_Renderer* r, SDL_Texture* tex, const AssetReader& reader, const std::string& name)
{
    SDL_Surface* own = PictureDecoder::decode(reader, name, 1.0);
    int w = 0, h = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &w, &h);
    bool same = w == own->w && h == own->h;
    if (same) {
        // Copied unblended into a target of its size and read back.
        SDL_Texture* target = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        SDL_SetRenderTarget(r, target);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(r, tex, nullptr, nullptr);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        std::vector<Uint32> pixels(std::size_t(w) * std::size_t(h));
        SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4);
        SDL_SetRenderTarget(r, nullptr);
        SDL_DestroyTexture(target);
        for (int y = 0; y < h && same; ++y)
            same = std::memcmp(pixels.data() + std::size_t(y) * std::size_t(w),
                       static_cast<const Uint8*>(own->pixels) + y * own->pitch, std::size_t(w) * 4) == 0;
    }
    SDL_FreeSurface(own);
    return same;
}

}  // namespace

// Entering another screen while a picture of the last one's neighbours is
// still being decoded does not wait for it; that picture, once done, is
// taken from the thread that decoded it (not read a second time) when the
// new screen wants it too, and the stopped thread is let go once it ended.
TEST(PicturesAhead, AScreenChangeNeverWaitsForTheDecodeInFlight)
{
    AppFixture f;
    Offscreen out;
    const std::string slow = "bg_ensembles", other = "inst_rebana";
    struct Case {
        const char* what;
        std::vector<std::string> nextAhead;  // the second screen's neighbours' pictures
        bool slowWanted;
    };
    for (const Case& c : {Case{"the next screen wants the picture in flight", {slow, other}, true},
             Case{"the next screen wants other pictures", {other}, false}}) {
        SCOPED_TRACE(c.what);
        GatedReader gated(f.reader, AssetCatalogue::picturePath(slow));
        PictureTextures p(out.renderer, gated, f.app.assets());
        p.preload(1.0, {});
        p.keepOnly({}, {slow});
        ASSERT_TRUE(gated.waitEntered()) << "the ahead thread never began the picture";
        // The thread is inside the slow picture's read: the screen changes now.
        p.keepOnly({}, c.nextAhead);
        EXPECT_EQ(p.retiring(), 1u) << "the stopped thread is kept until it ends, not waited for";
        gated.open();
        EXPECT_FALSE(gated.heldTooLong()) << "the screen change waited for the picture in flight";
        if (c.slowWanted) {
            SDL_Texture* t = p.get(slow);
            ASSERT_NE(t, nullptr);
            EXPECT_TRUE(sameAsDecoded(out.renderer, t, f.reader, slow));
            EXPECT_EQ(gated.reads(AssetCatalogue::picturePath(slow)), 1) << "decoded twice";
        }
        SDL_Texture* o = p.get(other);
        ASSERT_NE(o, nullptr);
        EXPECT_TRUE(sameAsDecoded(out.renderer, o, f.reader, other));
        p.finishAhead();
        // Frames go by until the stopped thread ended and was let go.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (p.retiring() > 0 && std::chrono::steady_clock::now() < giveUp) {
            p.uploadReady(4);
            std::this_thread::yield();
        }
        EXPECT_EQ(p.retiring(), 0u);
        const auto held = p.held();
        const bool slowHeld = std::find(held.begin(), held.end(), slow) != held.end();
        EXPECT_EQ(slowHeld, c.slowWanted) << "a picture no screen near wants is let go, a wanted one kept";
    }
}

// Screens changed faster than the ahead threads decode, every picture drawn
// at once when asked for: each comes out with the pixels a decode here gives,
// whichever thread (or none) decoded it, and the threads end cleanly.
TEST(PicturesAhead, RapidScreenChangesHandOverEveryPictureWhole)
{
    AppFixture f;
    Offscreen out;
    PictureTextures p(out.renderer, f.reader, f.app.assets());
    p.preload(1.0, {});
    const std::vector<std::vector<std::string>> screens = {
        {"bg_ensembles", "inst_rebana", "inst_ketipung"},
        {"bg_shell", "logo"},
        {"inst_rebana", "bg_shell", "bg_ensembles"},
        {"logo", "inst_ketipung"},
    };
    for (int round = 0; round < 12; ++round) {
        const auto& shown = screens[std::size_t(round) % screens.size()];
        const auto& ahead = screens[std::size_t(round + 1) % screens.size()];
        p.keepOnly(shown, ahead);
        // Some rounds draw the neighbours' pictures at once, racing their thread.
        if (round % 3 != 2)
            for (const auto& n : ahead) {
                SCOPED_TRACE(n);
                SDL_Texture* t = p.get(n);
                ASSERT_NE(t, nullptr);
                if (round % 4 == 0) {
                    EXPECT_TRUE(sameAsDecoded(out.renderer, t, f.reader, n));
                }
            }
        p.uploadReady(4);
    }
    p.finishAhead();
    for (const auto& n : screens[0])
        EXPECT_TRUE(sameAsDecoded(out.renderer, p.get(n), f.reader, n)) << n;
}
