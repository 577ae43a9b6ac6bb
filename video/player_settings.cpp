#include "video/player_settings.h"

namespace {

// The video screens' players fill the artwork's picture frame right of the
// back button; the game screen's player sits left of its two pattern buttons.
constexpr Rect kVideoScreen{176, 66, 560, 315};
constexpr Rect kChoiceScreen{20, 78, 500, 281};

// clang-format off
constexpr std::array<PlayerSettings, 11> kPlayers{{
    // screen                 video                 autostart  stage          bar colour  volume  muted  speed  captions
    {"BalasikVideo",         "Balasik.mp4",         true,     kVideoScreen,  0x7A4722,   100,    false, 1.0,   true},
    {"KetipungVideo",        "Ketipung.mp4",        true,     kVideoScreen,  0x8C5A2B,   100,    false, 1.0,   true},
    {"BasBanjariVideo",      "BasBanjari.mp4",      true,     kVideoScreen,  0xB5452F,   100,    false, 1.0,   true},
    {"BasStealVideo",        "BasSteal.mp4",        true,     kVideoScreen,  0x2F4A8C,   100,    false, 1.0,   true},
    {"JidorVideo",           "Jidor.mp4",           true,     kVideoScreen,  0x9A3B2E,   100,    false, 1.0,   true},
    {"MarawisVideo",         "Marawis.mp4",         true,     kVideoScreen,  0x6B4A2A,   100,    false, 1.0,   true},
    {"TamVideo",             "Tam.mp4",             true,     kVideoScreen,  0x1F7A6B,   100,    false, 1.0,   true},
    {"IcikVideo",            "Icik.mp4",            true,     kVideoScreen,  0x5A6475,   100,    false, 1.0,   true},
    {"TamborinVideo",        "Tamborin.mp4",        true,     kVideoScreen,  0xC0503A,   100,    false, 1.0,   true},
    {"RebanaVideo",          "Rebana.mp4",          true,     kVideoScreen,  0x573483,   100,    false, 1.0,   true},
    {"MediumMarawisChoice",  "Marawis.mp4",         false,    kChoiceScreen, 0x2E3A7A,   100,    false, 1.0,   true},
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
