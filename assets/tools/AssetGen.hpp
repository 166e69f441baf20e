#pragma once
// The asset tool's command line, callable from tests.
//
//   tessaro_assetgen --out DIR [--png-previews] [ITEM...]
//
// ITEM is `all` (the default), `pictures`, `picture:NAME`, `logo`, `sounds` or `music`;
// `--list` prints the picture names instead. Files are written under DIR as
// pictures/NAME.jpg, previews/NAME.jpg, logo.png, sounds/NAME.wav and music/NAME.wav.
// `--png-previews` also writes previews/NAME.png, for looking at a picture without a JPEG viewer.

#include <ostream>
#include <span>
#include <string>

namespace tessaro::assetgen {

// Returns the process exit code: 0 when every item was written, 2 for a usage error, 1 when a
// file could not be written.
int RunAssetGen(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace tessaro::assetgen
