#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assets/asset_index.h"
#include "audio/audio.h"
#include "platform/asset_reader.h"
#include "platform/sound_data.h"
#include "services/stage.h"

// A sound as the app holds it: its PCM and the audio service that
// plays it. Every play starts one new, independent playback from the
// sound's start; earlier playbacks go on.
class SoundInstance {
public:
    SoundInstance(Audio& audio, std::shared_ptr<const SoundData> data) : audio_(&audio), data_(std::move(data)) {}
    // Starts one playback; returns its voice id.
    VoiceId play(Audio::Owner owner = Audio::kNoOwner) const { return audio_->play(data_, owner); }
    // The sound's name.
    const std::string& name() const { return data_->name; }
    // The decoded sound.
    const SoundData& data() const { return *data_; }

private:
    Audio* audio_;
    std::shared_ptr<const SoundData> data_;
};

// Every named sound and picture the app asks for: 13 stroke sounds, 3
// songs, 4 game pictures, 4 note pictures, and the pictures the screens'
// artwork names. Loaded once, before the intro's first frame, and
// read-only afterwards: a sound's file is validated and then viewed in
// place (mapped, where the reader maps files: its samples are read from the
// disk only as they play), a picture's file checked whole (its chunks and
// their CRCs, not decoded) and its size read from its header. A missing
// or corrupt file stops the load with a message that names it.
class AssetCatalogue {
public:
    // The stroke sounds' names.
    static const std::vector<std::string>& strokeNames();
    // The songs' names.
    static const std::vector<std::string>& songNames();
    // The game pictures' names (catcher, miss line, win and lose overlays).
    static const std::vector<std::string>& gamePictureNames();
    // The note pictures' names.
    static const std::vector<std::string>& notePictureNames();

    explicit AssetCatalogue(Audio& audio) : audio_(audio) {}
    // A catalogue over another's decoded assets (shared, never copied), playing through its own audio.
    AssetCatalogue(Audio& audio, const AssetCatalogue& loaded)
        : audio_(audio), pictures_(loaded.pictures_), sounds_(loaded.sounds_)
    {
    }
    // Loads every sound and the named pictures (the fixed ones are always loaded).
    void load(const AssetReader& reader, const std::vector<std::string>& extraPictures = {});
    // Loads the same names from an index of their sizes alone: every sound
    // known by its length with no samples (the platform plays them from
    // its own copy). Throws std::runtime_error naming `where` and the first
    // name the index lacks.
    void loadIndexed(const AssetIndex& index, const std::string& where,
        const std::vector<std::string>& extraPictures = {});
    // The sizes of everything loaded.
    AssetIndex index() const;
    // The index's file, relative to the asset folder, where a platform ships one.
    static std::string indexPath() { return "asset_index.txt"; }
    // A new, independent instance of the picture at 0,0 and its natural size.
    std::shared_ptr<Picture> newPicture(std::string_view name) const;
    // A new instance of the sound.
    SoundInstance newSound(std::string_view name) const;
    // Asks the system to start reading a sound's samples from its file, so that its first play does not wait
    // for the disk; never waits itself, and does nothing for a sound held in memory or an unknown name.
    void readAhead(std::string_view sound) const;
    // Whether the catalogue has a picture of that name.
    bool hasPicture(std::string_view name) const { return pictures_.count(name) > 0; }
    // Whether the catalogue has a sound of that name.
    bool hasSound(std::string_view name) const { return sounds_.count(name) > 0; }
    // The file a picture is loaded from, relative to the asset folder.
    static std::string picturePath(std::string_view name) { return "pictures/" + std::string(name) + ".png"; }
    // A sound from its WAV file's bytes: the samples viewed in place (file
    // is kept alive) where this host's 16-bit layout is the file's
    // (little-endian, aligned), decoded into memory otherwise; the tail
    // peaks from the file's peak chunk, or measured when it has none.
    // Throws std::runtime_error naming `where` if the file is not usable.
    static SoundData soundFromFile(std::shared_ptr<const FileBytes> file, const std::string& name,
        const std::string& where, SoundData::Kind kind);
    // The file a sound is loaded from, relative to the asset folder.
    static std::string soundPath(std::string_view name) { return "sounds/" + std::string(name) + ".wav"; }
    // Every picture name loaded.
    std::vector<std::string> pictureNames() const;
    // Pictures are rasterised at this many pixels per stage unit...
    static constexpr int kPictureScale = 4;
    // ...but full-stage grounds (bg_*, panel) at two, to decode quickly.
    static int rasterScale(std::string_view name)
    {
        return name.substr(0, 3) == "bg_" || name == "panel" ? 2 : kPictureScale;
    }

private:
    struct PictureInfo {
        double w, h;  // natural size in stage units
    };
    Audio& audio_;
    std::map<std::string, PictureInfo, std::less<>> pictures_;
    std::map<std::string, std::shared_ptr<const SoundData>, std::less<>> sounds_;
};
