/*
 * Builds the app from its data: the artwork first, then the picture list taken from it, then the
 * catalogue filled for those pictures, and last the App and the Game, which assemble ties
 * together. Both constructors end there, so a core made from files and one made over loaded assets
 * are wired alike.
 */
#include "app/app_core.h"

#include <string>

namespace {

Artwork loadArtwork(const AssetReader& reader)
{
    const std::string path = "artwork/screens.json";
    const auto bytes = reader.read(path);
    return Artwork::parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
        reader.describe(path));
}

}  // namespace

const std::vector<std::string>& AppCore::introPictures()
{
    // In the order the intro first shows them: they are decoded in this
    // order at start, so the first frame waits for two pictures only.
    static const std::vector<std::string> names = {"bg_shell", "inst_rebana", "inst_ketipung", "inst_balasik", "logo",
        "inst_tamborin", "inst_icik", "inst_marawis", "inst_tam", "inst_jidor", "inst_bassteal", "inst_basbanjari"};
    return names;
}

const std::vector<std::string>& AppCore::feedbackPictures()
{
    static const std::vector<std::string> names = {"level_end", "meter_track", "meter_track_out", "meter_ticks",
        "meter_flag", "meter_flag_out"};
    return names;
}

AppCore::AppCore(Clock& clock, const AssetReader& reader, Catalogue catalogue)
    : artwork_(loadArtwork(reader)), audio_(clock), assets_(audio_)
{
    std::vector<std::string> pictures = artwork_.pictureNames();
    pictures.insert(pictures.end(), introPictures().begin(), introPictures().end());
    pictures.insert(pictures.end(), feedbackPictures().begin(), feedbackPictures().end());
    if (catalogue == Catalogue::Indexed) {
        const std::string path = AssetCatalogue::indexPath();
        const auto bytes = reader.read(path);
        const std::string where = reader.describe(path);
        assets_.loadIndexed(
            AssetIndex::parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), where),
            where, pictures);
    } else {
        assets_.load(reader, pictures);
    }
    assemble(clock);
}

// Takes no reader and parses nothing: the artwork is copied and the catalogue is built from the
// loaded one, while the audio service is new and bound to this core's clock.
AppCore::AppCore(Clock& clock, const AppCore& loaded)
    : artwork_(loaded.artwork_), audio_(clock), assets_(audio_, loaded.assets_)
{
    assemble(clock);
}

void AppCore::assemble(Clock& clock)
{
    // The App must exist first, since the Game's services come from its scheduler and stage. The
    // pointer callback keeps a raw App pointer; game_ is declared after app_ and so is destroyed
    // first, while that pointer still holds.
    app_ = std::make_unique<App>(clock, artwork_, assets_, audio_);
    App* app = app_.get();
    game_ = std::make_unique<Game>(
        LevelServices{clock, app->scheduler(), audio_, assets_, app->stage(), [app] { return app->pointerX(); }});
    app_->setLevelHost(game_.get());
}

AppCore::~AppCore() = default;
