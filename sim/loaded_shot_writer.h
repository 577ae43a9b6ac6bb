#pragma once

#include <memory>
#include <string>

#include "app/app.h"
#include "platform/asset_reader.h"
#include "sim/shot_writer.h"

class VideoPlayers;

// The driver's shots through the renderer module (sim/shot_module.cpp),
// loaded the first time a shot is asked for: a driver that takes no shot
// never loads SDL. If the module cannot be loaded, every shot answers why.
class LoadedShotWriter : public ShotWriter {
public:
    // modulePath: the module's file; the rest is handed to the renderer when it is made.
    LoadedShotWriter(std::string modulePath, const AssetReader& reader, const App& app, const VideoPlayers* videos);
    ~LoadedShotWriter() override;
    LoadedShotWriter(const LoadedShotWriter&) = delete;
    LoadedShotWriter& operator=(const LoadedShotWriter&) = delete;
    // Loads the module once, then renders and writes the picture; returns an error text, empty on success.
    std::string writeShot(const std::string& path, int scale) override;

private:
    std::string modulePath_;
    const AssetReader& reader_;
    const App& app_;
    const VideoPlayers* videos_;
    bool tried_ = false;
    std::string error_;  // why the module could not be loaded
    void* handle_ = nullptr;
    std::unique_ptr<ShotWriter> real_;
};
