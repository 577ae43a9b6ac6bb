/*
 * Turns one tap into one sound, passing play no owner.
 */
#include "pads/play_pad.h"

void playPad(const AssetCatalogue& assets, std::string_view sound) { assets.newSound(sound).play(); }
