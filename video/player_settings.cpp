#include "video/player_settings.h"

namespace {

// The video screens' players fill the artwork's picture frame right of the
// back button; the game screen's player sits left of its two pattern buttons.
constexpr Rect kVideoScreen{176, 66, 560, 315};
constexpr Rect kChoiceScreen{20, 90, 464, 261};

// clang-format off
constexpr std::array<PlayerSettings, 11> kPlayers{{
    // screen                 video                 autostart  stage          bar colour  pads
    {"BalasikVideo",         "Balasik.mp4",         true,     kVideoScreen,  0x7A4722,   "BalasikPadsA"},
    {"KetipungVideo",        "Ketipung.mp4",        true,     kVideoScreen,  0x8C5A2B,   "KetipungPadsA"},
    {"BasBanjariVideo",      "BasBanjari.mp4",      true,     kVideoScreen,  0xB5452F,   "BasBanjariPadsB"},
    {"BasStealVideo",        "BasSteal.mp4",        true,     kVideoScreen,  0x2F4A8C,   "BasStealPadsB"},
    {"JidorVideo",           "Jidor.mp4",           true,     kVideoScreen,  0x9A3B2E,   "JidorPadsA"},
    {"MarawisVideo",         "Marawis.mp4",         true,     kVideoScreen,  0x6B4A2A,   "MarawisPadsB"},
    {"TamVideo",             "Tam.mp4",             true,     kVideoScreen,  0x1F7A6B,   "TamPadsB"},
    {"IcikVideo",            "Icik.mp4",            true,     kVideoScreen,  0x5A6475,   "IcikPadsA"},
    {"TamborinVideo",        "Tamborin.mp4",        true,     kVideoScreen,  0xC0503A,   "TamborinPadsA"},
    {"RebanaVideo",          "Rebana.mp4",          true,     kVideoScreen,  0x573483,   "RebanaPadsA"},
    {"MediumMarawisChoice",  "Marawis.mp4",         false,    kChoiceScreen, 0x2E3A7A,   "MarawisPadsB"},
}};
// clang-format on

}  // namespace

namespace {

// The video's name without its extension.
std::string stem(std::string_view video)
{
    const std::string v(video);
    const auto dot = v.rfind('.');
    return dot == std::string::npos ? v : v.substr(0, dot);
}

}  // namespace

std::string PlayerSettings::captions() const { return stem(video) + ".vtt"; }

std::string PlayerSettings::chapters() const { return stem(video) + ".chapters.vtt"; }

bool lessonsNear(std::string_view screen)
{
    return screen == "VideoIntro" || screen == "VideoMenu" || playerSettingsFor(screen) != nullptr;
}

const std::array<PlayerSettings, 11>& playerSettings() { return kPlayers; }

const PlayerSettings* playerSettingsFor(std::string_view screen)
{
    for (const auto& p : kPlayers)
        if (p.screen == screen)
            return &p;
    return nullptr;
}
