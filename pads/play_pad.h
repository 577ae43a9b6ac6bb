#pragma once

#include <string_view>

#include "assets/asset_catalogue.h"

// How long a struck pad shows that it was struck, in ms of the app's clock;
// the pad's look fades over this time and the picture keeps moving for it.
inline constexpr double kPadPressMs = 180;

// The action of every pad: a new instance of the pad's stroke sound,
// played once from its start, then dropped. Nothing is kept, so taps in
// quick succession overlap and none is cut.
void playPad(const AssetCatalogue& assets, std::string_view sound);
