/*
 * Worker threads walk one shared list of names, claim each unclaimed one under mutex_, decode it
 * with the lock released and leave the surface in done_. take() moves a surface out to the caller,
 * or claims the name and decodes on the calling thread when no worker has it. claimed_ keeps two
 * threads off the same picture, and changed_ wakes waiters when a picture finishes or fails and
 * when a worker ends. Surfaces still in done_ belong to this object and are freed by drop() or the
 * destructor.
 */
#include "backends/sdl/picture_decoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "assets/asset_catalogue.h"

PictureDecoder::PictureDecoder(const AssetReader& reader, std::vector<std::string> names, double pixelsPerUnit,
    int threads)
    : reader_(reader), names_(std::move(names)), scale_(pixelsPerUnit)
{
    // (Counted from a local: a thread that ends at once lowers running_ while the next ones start.)
    const int n = std::max(1, threads);
    running_ = n;
    for (int i = 0; i < n; ++i)
        threads_.emplace_back([this] { run(); });
}

PictureDecoder::~PictureDecoder()
{
    stop_ = true;
    for (auto& t : threads_)
        t.join();
    // With the threads joined, nothing else touches done_, so no lock is needed.
    for (auto& [n, s] : done_)
        SDL_FreeSurface(s);
}

SDL_Surface* PictureDecoder::decode(const AssetReader& reader, const std::string& name, double pixelsPerUnit)
{
    const std::string path = AssetCatalogue::picturePath(name);
    auto bytes = reader.read(path);
    // The stream reads straight from bytes, which therefore has to outlive this call; the final 1
    // makes SDL_image close the stream.
    SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
    if (!loaded)
        throw std::runtime_error("corrupt picture file " + reader.describe(path) + ": " + IMG_GetError());
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb)
        throw std::runtime_error("cannot convert picture " + reader.describe(path) + ": " + SDL_GetError());
    const double shrink = pixelsPerUnit / AssetCatalogue::rasterScale(name);
    const int w = std::max(1, int(std::lround(argb->w * shrink)));
    const int h = std::max(1, int(std::lround(argb->h * shrink)));
    // Pictures are shrunk, never enlarged: at 1 pixel per unit and a raster scale of 2, a width of
    // 301 gives 150.5, rounded to 151. If shrinking fails, the full-size surface is returned.
    if (w < argb->w) {
        SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (small && SDL_SoftStretchLinear(argb, nullptr, small, nullptr) == 0) {
            SDL_FreeSurface(argb);
            argb = small;
        } else if (small) {
            SDL_FreeSurface(small);
        }
    }
    return argb;
}

void PictureDecoder::run()
{
    for (const auto& name : names_) {
        if (stop_)
            break;
        {
            std::lock_guard lock(mutex_);
            if (claimed_[name])
                continue;
            claimed_[name] = true;
            decoding_[name] = true;
        }
        try {
            SDL_Surface* s = decode(reader_, name, scale_);
            std::lock_guard lock(mutex_);
            done_[name] = s;
            decoding_.erase(name);
        } catch (const std::exception&) {
            std::lock_guard lock(mutex_);
            // Releasing the claim also ends the wait of a take() blocked on this name.
            claimed_[name] = false;  // decoded again, and the fault reported, when asked for
            decoding_.erase(name);
        }
        changed_.notify_all();
    }
    // SDL keeps an error text per thread; this thread is not SDL's own, so
    // its storage is freed here.
    SDL_TLSCleanup();
    // Lowered after the thread's last surface is stored, so finish() returns with the results in
    // place.
    std::lock_guard lock(mutex_);
    --running_;
    changed_.notify_all();
}

SDL_Surface* PictureDecoder::take(const std::string& name)
{
    {
        std::unique_lock lock(mutex_);
        // If the thread is decoding it right now, wait for it.
        changed_.wait(lock, [&] { return done_.count(name) > 0 || !claimed_[name] || running_ == 0; });
        auto it = done_.find(name);
        if (it != done_.end()) {
            SDL_Surface* s = it->second;
            done_.erase(it);
            return s;
        }
        claimed_[name] = true;
    }
    return decode(reader_, name, scale_);
}

void PictureDecoder::finish()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return running_ == 0; });
}

std::vector<std::string> PictureDecoder::ready()
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    // The names come out in the map's sorted order, not in decoding order.
    for (const auto& [n, s] : done_)
        out.push_back(n);
    return out;
}

void PictureDecoder::drop(const std::function<bool(const std::string&)>& keep)
{
    std::lock_guard lock(mutex_);
    for (auto it = done_.begin(); it != done_.end();) {
        if (keep(it->first)) {
            ++it;
            continue;
        }
        SDL_FreeSurface(it->second);
        // Without this, a later take() would wait for the threads to end before decoding again.
        claimed_[it->first] = false;
        it = done_.erase(it);
    }
}

bool PictureDecoder::idle()
{
    std::lock_guard lock(mutex_);
    return running_ == 0;
}

bool PictureDecoder::has(const std::string& name)
{
    std::lock_guard lock(mutex_);
    return done_.count(name) > 0 || decoding_.count(name) > 0;
}
