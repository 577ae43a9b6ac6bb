#include "video/player_settings.h"

namespace {

// The video screens' players fill the artwork's picture frame right of the
// back button; the game screen's player sits left of its two pattern buttons.
constexpr Rect kVideoScreen{176, 66, 560, 315};
constexpr Rect kChoiceScreen{20, 90, 464, 261};

// clang-format off
constexpr std::array<PlayerSettings, 11> kPlayers{{
    // screen                 video                 autostart  stage          bar colour
    {"BalasikVideo",         "Balasik.mp4",         true,     kVideoScreen,  0x7A4722},
    {"KetipungVideo",        "Ketipung.mp4",        true,     kVideoScreen,  0x8C5A2B},
    {"BasBanjariVideo",      "BasBanjari.mp4",      true,     kVideoScreen,  0xB5452F},
    {"BasStealVideo",        "BasSteal.mp4",        true,     kVideoScreen,  0x2F4A8C},
    {"JidorVideo",           "Jidor.mp4",           true,     kVideoScreen,  0x9A3B2E},
    {"MarawisVideo",         "Marawis.mp4",         true,     kVideoScreen,  0x6B4A2A},
    {"TamVideo",             "Tam.mp4",             true,     kVideoScreen,  0x1F7A6B},
    {"IcikVideo",            "Icik.mp4",            true,     kVideoScreen,  0x5A6475},
    {"TamborinVideo",        "Tamborin.mp4",        true,     kVideoScreen,  0xC0503A},
    {"RebanaVideo",          "Rebana.mp4",          true,     kVideoScreen,  0x573483},
    {"MediumMarawisChoice",  "Marawis.mp4",         false,    kChoiceScreen, 0x2E3A7A},
}};
// clang-format on

}  // namespace

std::string PlayerSettings::captions() const
{
    const std::string v(video);
    const auto dot = v.rfind('.');
    return (dot == std::string::npos ? v : v.substr(0, dot)) + ".vtt";
}

const std::array<PlayerSettings, 11>& playerSettings() { return kPlayers; }

const PlayerSettings* playerSettingsFor(std::string_view screen)
{
    for (const auto& p : kPlayers)
        if (p.screen == screen)
            return &p;
    return nullptr;
}
