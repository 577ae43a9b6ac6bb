#pragma once

#include <filesystem>
#include <string>

// Where the app's assets and its video module lie, found from the folder
// that holds the executable. In a build tree both sit beside it
// (<dir>/assets/, <dir>/libtabuh-video.so); an installed app has them
// where the install put them, given as paths relative to its folder (for
// <prefix>/bin/tabuh: ../share/tabuh and ../lib/tabuh/libtabuh-video.so).
// A folder holds the assets when it has the artwork's data file; the
// module is only named here (one that is missing leaves the lessons in
// their error state, and the app goes on).
class InstallLayout {
public:
    // The file whose presence marks a folder as the asset folder.
    static constexpr const char* kMarker = "artwork/screens.json";

    // The build tree's layout where exeDir/assets holds the assets, else the
    // installed one; throws std::runtime_error naming both folders tried
    // when neither holds them. dataRel and moduleRel may be absolute.
    static InstallLayout find(const std::filesystem::path& exeDir, const std::filesystem::path& dataRel,
        const std::filesystem::path& moduleRel);

    // The asset folder, ending with a slash (what the asset reader takes).
    const std::string& assetRoot() const { return assetRoot_; }
    // The video module's path.
    const std::string& modulePath() const { return modulePath_; }
    // Whether the installed layout was picked.
    bool installed() const { return installed_; }

private:
    InstallLayout(const std::filesystem::path& assets, const std::filesystem::path& module, bool installed);

    std::string assetRoot_;
    std::string modulePath_;
    bool installed_;
};
