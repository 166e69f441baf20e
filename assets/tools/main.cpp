// tessaro_assetgen: paints the game's pictures and logo and synthesises its sounds and music.
// The build runs it; see AssetGen.hpp for the command line.

#include <iostream>
#include <string>
#include <vector>

#include "AssetGen.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return tessaro::assetgen::RunAssetGen(args, std::cout, std::cerr);
}
