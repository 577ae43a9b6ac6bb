/*
 * Opens the module on the first shot, looks up its factory by name and keeps the writer it makes;
 * later shots go straight to that writer or repeat the stored error.
 */
#include "sim/loaded_shot_writer.h"

#include <dlfcn.h>

namespace {

using Factory = ShotWriter* (*)(const AssetReader*, const App*, const VideoPlayers*, char*, std::size_t);

}  // namespace

LoadedShotWriter::LoadedShotWriter(std::string modulePath, const AssetReader& reader, const App& app,
    const VideoPlayers* videos)
    : modulePath_(std::move(modulePath)), reader_(reader), app_(app), videos_(videos)
{
}

LoadedShotWriter::~LoadedShotWriter()
{
    real_.reset();  // the renderer's code lives in the module: it goes first
    // The module stays mapped: SDL may have left handlers and threads behind.
}

std::string LoadedShotWriter::writeShot(const std::string& path, int scale)
{
    if (!tried_) {
        // Set before the attempt, so a failed load is not tried again and its error_ answers every
        // later shot.
        tried_ = true;
        // RTLD_NOW resolves the module's functions here, so a missing one becomes an error text
        // now instead of ending the process at its first call.
        handle_ = dlopen(modulePath_.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            const char* why = dlerror();
            error_ = "the renderer cannot be loaded: " + (why ? std::string(why) : modulePath_);
        } else {
            dlerror();
            auto create = reinterpret_cast<Factory>(dlsym(handle_, "tabuhCreateShotWriter"));
            char error[512] = "";
            if (!create) {
                error_ = "the renderer cannot be loaded: " + modulePath_ + " has no shot writer";
            } else {
                real_.reset(create(&reader_, &app_, videos_, error, sizeof error));
                if (!real_)
                    error_ = std::string("the renderer cannot start: ") + error;
            }
        }
    }
    if (!real_)
        return error_;
    return real_->writeShot(path, scale);
}
