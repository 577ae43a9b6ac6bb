#pragma once

#include <string_view>

#include "assets/asset_catalogue.h"

// The action of every pad: a new instance of the pad's stroke sound,
// played once from its start, then dropped. Nothing is kept, so taps in
// quick succession overlap and none is cut.
void playPad(const AssetCatalogue& assets, std::string_view sound);
