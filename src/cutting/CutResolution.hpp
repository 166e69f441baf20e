#pragma once
// The resolution a picture is cut at. Pieces are drawn from sheets in video memory for as long as
// the puzzle is played, so they hold no more pixels than the game ever shows of them: as many as
// the camera's highest zoom puts on this screen, and never more than the picture has. Smaller
// views draw from the sheets' smaller levels.
#include <memory>

#include "platform/Texture.hpp"

namespace tessaro::cutting {

// Picture pixels kept per picture pixel, each way (at most 1), for a picture of pictureWidth x
// pictureHeight cut into cols x rows pieces and played on a screen of screenWidth x screenHeight.
//
// The table (the picture and the loose pieces around it) is fitted to the screen and the camera
// zooms in to five times that fit. Over the game's layouts the highest zoom then shows the
// picture at up to about twice the scale at which the whole picture fits the screen on a
// landscape screen (the loose pieces lie beside the picture) and 2.7 times on a portrait one
// (they lie above and below it), which the factors below follow (measured 2.02 and 2.72). A cell keeps at
// least kMinCellPixels each way, as far as the picture has them. Without a screen (0 x 0), 1.
float CutScale(int pictureWidth, int pictureHeight, int cols, int rows, int screenWidth, int screenHeight);

inline constexpr float kHighestZoomOverFitLandscape = 2.03f;
inline constexpr float kHighestZoomOverFitPortrait = 2.75f;
inline constexpr int kMinCellPixels = 24;

// The scale (of the whole picture, at most cutScale) kept of the picture behind the pieces: it is
// shown faint under them while the puzzle is played and whole, fitted to the screen, after the
// win. As many pixels as the screen shows of the whole picture, and half the cut's each way at
// least, so that a closer look after the win stays fair.
float BackgroundScale(int pictureWidth, int pictureHeight, int screenWidth, int screenHeight, float cutScale);

// The picture at width x height, each pixel the mean of the picture's pixels it covers (areas
// weighted exactly, colours by alpha). Name, wrap and filter modes are kept. Only reduces: a
// larger size, or a size under one pixel, gives nullptr.
std::shared_ptr<Texture> Downscale(const Texture& picture, int width, int height);

}  // namespace tessaro::cutting
