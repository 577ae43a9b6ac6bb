/*
 * Tries two candidate folders in a fixed order and settles on the first that holds the marker
 * file, so a build tree wins over an installed copy. The paths are normalised once, on
 * construction.
 */
#include "frontends/sdl/install_layout.h"

#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A folder's path, normalised, ending with a slash.
std::string folder(const fs::path& p)
{
    // For example, "/usr/bin/../share/tabuh" becomes "/usr/share/tabuh/".
    std::string s = p.lexically_normal().string();
    if (s.empty() || s.back() != '/')
        s += '/';
    return s;
}

bool holdsAssets(const fs::path& dir)
{
    // With an error code the check does not throw on a file system error: such a folder counts as
    // not holding the assets, and the search goes on.
    std::error_code ec;
    return fs::is_regular_file(dir / InstallLayout::kMarker, ec);
}

}  // namespace

InstallLayout::InstallLayout(const fs::path& assets, const fs::path& module, bool installed)
    : assetRoot_(folder(assets)), modulePath_(module.lexically_normal().string()), installed_(installed)
{
}

InstallLayout InstallLayout::find(const fs::path& exeDir, const fs::path& dataRel, const fs::path& moduleRel)
{
    const fs::path built = exeDir / "assets";
    if (holdsAssets(built))
        return InstallLayout(built, exeDir / "libtabuh-video.so", false);
    // An absolute right-hand path replaces exeDir altogether when joined.
    const fs::path installed = exeDir / dataRel;
    if (holdsAssets(installed))
        return InstallLayout(installed, exeDir / moduleRel, true);
    throw std::runtime_error(
        "cannot find the app's assets: neither " + folder(built) + " nor " + folder(installed) + " holds " + kMarker);
}
