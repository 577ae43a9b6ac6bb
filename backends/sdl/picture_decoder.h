#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/asset_reader.h"

struct SDL_Surface;

// Decodes picture files into surfaces on threads of its own, in a given
// order, each shrunk to the pixels per stage unit the output needs, so
// that start-up shows its first frame at once and the rest of the pictures
// are ready by the time they are drawn. One thread by default: a second
// one, taking the names in turn, shows the intro's first frame about 10 ms
// sooner but raises the start's peak memory by about 18 MB (two big
// pictures decoding at once, and a second heap arena). A picture asked for
// before a thread reached it is decoded on the spot instead.
class PictureDecoder {
public:
    PictureDecoder(const AssetReader& reader, std::vector<std::string> names, double pixelsPerUnit, int threads = 1);
    ~PictureDecoder();
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    // The decoded surface of a picture (the caller owns it), decoding it now if the thread has not yet.
    SDL_Surface* take(const std::string& name);
    // The names whose surfaces are ready and not yet taken.
    std::vector<std::string> ready();
    // The names this decoder's threads decode, in order.
    const std::vector<std::string>& names() const { return names_; }
    // Waits until the threads have decoded every name.
    void finish();
    // Lets the threads stop after the pictures they decode now, without waiting for them.
    void stop() { stop_ = true; }
    // Whether the threads have ended (stopped or done), so that destroying this waits for nothing.
    bool idle();
    // Whether a thread decodes the picture now or has it ready.
    bool has(const std::string& name);
    // Frees the ready surfaces of the pictures `keep` says no to (they are decoded again if asked for).
    void drop(const std::function<bool(const std::string&)>& keep);
    // Decodes one picture file at the given scale; throws std::runtime_error naming a bad file.
    static SDL_Surface* decode(const AssetReader& reader, const std::string& name, double pixelsPerUnit);

private:
    void run();

    const AssetReader& reader_;
    const std::vector<std::string> names_;
    const double scale_;
    std::mutex mutex_;
    std::map<std::string, SDL_Surface*> done_;
    std::map<std::string, bool> claimed_;   // taken or being decoded
    std::map<std::string, bool> decoding_;  // being decoded by a thread now
    std::condition_variable changed_;
    int running_ = 0;  // threads still decoding
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};
