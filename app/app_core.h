#pragma once

#include <memory>

#include "app/app.h"
#include "assets/artwork.h"
#include "assets/asset_catalogue.h"
#include "audio/audio.h"
#include "game/game.h"
#include "platform/asset_reader.h"
#include "platform/clock.h"

// The platform-independent parts of the app, loaded and connected: the
// artwork data, the asset catalogue (every sound ready to play, every picture's
// size known), the audio service, the game and the App itself. The SDL app
// and the test driver each build one and add their platform's pieces (the
// audio device or headless mixer, the video backend, the renderer).
class AppCore {
public:
    // How the catalogue learns its assets: decoded from their files, or by
    // their sizes alone from the asset index (the platform holds the sounds).
    enum class Catalogue { Decoded, Indexed };

    // Loads everything; throws std::runtime_error naming a missing or corrupt file.
    AppCore(Clock& clock, const AssetReader& reader, Catalogue catalogue = Catalogue::Decoded);
    // A fresh app on its own clock over assets another core already loaded
    // (for runs that restart the app many times, like the fuzzer).
    AppCore(Clock& clock, const AppCore& loaded);
    ~AppCore();
    App& app() { return *app_; }
    // The catch game the app runs.
    Game& game() { return *game_; }
    const Game& game() const { return *game_; }
    Audio& audio() { return audio_; }
    const AssetCatalogue& assets() const { return assets_; }
    const Artwork& artwork() const { return artwork_; }
    // Picture names the intro draws besides the screens' artwork, in the order it first draws them.
    static const std::vector<std::string>& introPictures();
    // Picture names the levels' drawn feedback shows besides the game's own.
    static const std::vector<std::string>& feedbackPictures();

private:
    void assemble(Clock& clock);

    Artwork artwork_;
    Audio audio_;
    AssetCatalogue assets_;
    std::unique_ptr<App> app_;
    std::unique_ptr<Game> game_;
};
