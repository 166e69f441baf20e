#pragma once
// 16-bit PCM mono WAV files.

#include <span>
#include <vector>

namespace tessaro::assetgen {

// A RIFF/WAVE file of `samples` (nominally -1..1; anything beyond is clipped, never wrapped).
std::vector<unsigned char> EncodeWav(std::span<const float> samples, int sampleRate);

}  // namespace tessaro::assetgen
