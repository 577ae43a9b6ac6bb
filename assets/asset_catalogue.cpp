/*
 * Fills two maps, pictures and sounds by name, and hands out instances from them. load takes the
 * assets from their files and loadIndexed only their sizes from an index; both walk the same names
 * through forEachName, so either way the catalogue answers for the same assets. The maps must be
 * filled before newPicture or newSound is called, as both throw on a name not held. Instances of a
 * sound share its data through shared_ptr.
 */
#include "assets/asset_catalogue.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "assets/png_file.h"
#include "assets/wav_file.h"

SoundData AssetCatalogue::soundFromFile(std::shared_ptr<const FileBytes> file, const std::string& name,
    const std::string& where, SoundData::Kind kind)
{
    const std::span<const std::uint8_t> bytes = file->bytes();
    const WavLayout layout = WavFile::parse(bytes, where);
    SoundData d;
    d.name = name;
    d.channels = layout.channels;
    d.kind = kind;
    const std::uint8_t* at = bytes.data() + layout.dataOffset;
    // Samples take two bytes each and are counted over all channels: 8 bytes of stereo data are 4
    // samples, or 2 frames.
    const std::size_t count = layout.dataBytes / 2;
    // Reading the bytes in place as int16_t is right only if the host stores the low byte first,
    // as WAV does, and the address is aligned for the type. The view points into the file's
    // memory, so the sound takes over a hold on the file; decoded samples need none.
    if (std::endian::native == std::endian::little &&
        reinterpret_cast<std::uintptr_t>(at) % alignof(std::int16_t) == 0) {
        d.view = {reinterpret_cast<const std::int16_t*>(at), count};
        d.file = std::move(file);
    } else {
        d.pcm = WavFile::decode16(at, count);
    }
    // Measuring comes last because it needs the samples set above.
    if (layout.hasPeaks)
        d.tailPeak = WavFile::decode16(bytes.data() + layout.peaksOffset, layout.peakCount);
    else
        d.measurePeaks();
    return d;
}

namespace {

// Songs are told apart from strokes by the catalogue's list of song names.
SoundData::Kind kindOf(const std::string& name)
{
    const auto& songs = AssetCatalogue::songNames();
    return std::find(songs.begin(), songs.end(), name) != songs.end() ? SoundData::Kind::Song : SoundData::Kind::Stroke;
}

// Calls sound for every sound the catalogue holds and picture for every
// picture: the fixed ones, then the extra ones asked for.
template <class Sound, class Picture>
void forEachName(const std::vector<std::string>& extraPictures, Sound sound, Picture picture)
{
    for (const auto* names : {&AssetCatalogue::strokeNames(), &AssetCatalogue::songNames()})
        for (const auto& n : *names)
            sound(n);
    // Extra pictures come last and may repeat a fixed name; both loaders skip a picture they
    // already hold.
    for (const auto* names : {&AssetCatalogue::gamePictureNames(), &AssetCatalogue::notePictureNames(), &extraPictures})
        for (const auto& n : *names)
            picture(n);
}

}  // namespace

// Each name also forms the file's path, so its spelling and case count: Cik is read from
// sounds/Cik.wav.
const std::vector<std::string>& AssetCatalogue::strokeNames()
{
    static const std::vector<std::string> names = {"Rebana_dung", "Rebana_tak", "Ketipung_Duk", "Ketipung_Tung",
        "Balasik_Duk", "Balasik_Tak", "Cik", "Ser", "Marawis_Tak", "Tam_tung", "BasSteal_Deg", "Banjari_Deg",
        "BasBanjari_Dung"};
    return names;
}

const std::vector<std::string>& AssetCatalogue::songNames()
{
    static const std::vector<std::string> names = {"Easy_R1", "Medium", "Hard"};
    return names;
}

const std::vector<std::string>& AssetCatalogue::gamePictureNames()
{
    static const std::vector<std::string> names = {"Catcher", "misCatcher", "Menang", "Kalah"};
    return names;
}

const std::vector<std::string>& AssetCatalogue::notePictureNames()
{
    static const std::vector<std::string> names = {"D", "T", "C", "S"};
    return names;
}

// The first bad file ends the load with an exception, and what was loaded before it stays in the
// maps.
void AssetCatalogue::load(const AssetReader& reader, const std::vector<std::string>& extraPictures)
{
    auto loadSound = [&](const std::string& name) {
        const std::string path = soundPath(name);
        const std::string where = reader.describe(path);
        auto sound = std::make_shared<const SoundData>(soundFromFile(reader.open(path), name, where, kindOf(name)));
        // A stroke may be struck at any moment and is small: it comes in now. A song is read ahead before
        // its level (readAhead).
        if (sound->kind == SoundData::Kind::Stroke)
            sound->readAhead();
        // Moved last, since the lines above still use sound. Loading a name again replaces the
        // entry, but a SoundInstance made earlier keeps the old data alive.
        sounds_[name] = std::move(sound);
    };
    auto loadPicture = [&](const std::string& name) {
        if (pictures_.count(name))
            return;
        // Only the size is kept: the opened file is held here just until the check is done.
        const std::string path = picturePath(name);
        // The whole file is checked in place (mapped where the reader maps), never decoded.
        const auto [w, h] = PngFile::check(reader.open(path)->bytes(), reader.describe(path));
        // Turns pixels into stage units: 400 by 200 pixels give 100 by 50 at scale 4, but 200 by
        // 100 for a bg_ picture at scale 2.
        const double z = rasterScale(name);
        pictures_[name] = {double(w) / z, double(h) / z};
    };
    forEachName(extraPictures, loadSound, loadPicture);
}

void AssetCatalogue::loadIndexed(const AssetIndex& index, const std::string& where,
    const std::vector<std::string>& extraPictures)
{
    auto loadSound = [&](const std::string& name) {
        auto it = index.sounds.find(name);
        if (it == index.sounds.end())
            throw std::runtime_error("asset index " + where + " lacks the sound " + name);
        SoundData d;
        d.name = name;
        d.channels = it->second.channels;
        d.kind = kindOf(name);
        d.lengthFrames = it->second.frames;
        sounds_[name] = std::make_shared<const SoundData>(std::move(d));
    };
    auto loadPicture = [&](const std::string& name) {
        if (pictures_.count(name))
            return;
        auto it = index.pictures.find(name);
        if (it == index.pictures.end())
            throw std::runtime_error("asset index " + where + " lacks the picture " + name);
        const double z = rasterScale(name);
        pictures_[name] = {double(it->second.w) / z, double(it->second.h) / z};
    };
    forEachName(extraPictures, loadSound, loadPicture);
}

AssetIndex AssetCatalogue::index() const
{
    AssetIndex out;
    for (const auto& [name, p] : pictures_) {
        // Undoes the division made on loading. Dividing by 2 or 4 is exact for these sizes, so 401
        // pixels, kept as 100.25 units, come back as 401.
        const double z = rasterScale(name);
        out.pictures[name] = {std::uint32_t(std::lround(p.w * z)), std::uint32_t(std::lround(p.h * z))};
    }
    for (const auto& [name, s] : sounds_)
        out.sounds[name] = {s->channels, s->frames()};
    return out;
}

std::shared_ptr<Picture> AssetCatalogue::newPicture(std::string_view name) const
{
    // A name not held throws logic_error, unlike the runtime_error of a corrupt file or an
    // incomplete index, so a handler for those does not catch it.
    auto it = pictures_.find(name);
    if (it == pictures_.end())
        throw std::logic_error("no picture named " + std::string(name) + " in the catalogue");
    return std::make_shared<Picture>(std::string(name), it->second.w, it->second.h);
}

SoundInstance AssetCatalogue::newSound(std::string_view name) const
{
    auto it = sounds_.find(name);
    if (it == sounds_.end())
        throw std::logic_error("no sound named " + std::string(name) + " in the catalogue");
    return SoundInstance(audio_, it->second);
}

std::vector<std::string> AssetCatalogue::pictureNames() const
{
    std::vector<std::string> out;
    for (const auto& [n, p] : pictures_)
        out.push_back(n);
    return out;
}

void AssetCatalogue::readAhead(std::string_view sound) const
{
    auto it = sounds_.find(sound);
    if (it != sounds_.end())
        it->second->readAhead();
}
