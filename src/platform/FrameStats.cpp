/*
 * Gathers the cost of each drawn frame and condenses it into one line of text. AddFrame keeps
 * every frame time, because percentiles need the whole set, while draw calls and uploads are only
 * summed; the number of stored times serves as the frame count.
 */
#include "platform/FrameStats.hpp"

#include <algorithm>
#include <cmath>

#include "platform/NumberText.hpp"

namespace tessaro {

void FrameStats::AddFrame(double seconds, int drawCalls, int textureUploads) {
    seconds_.push_back(seconds);
    drawCalls_ += drawCalls;
    maxDrawCalls_ = std::max(maxDrawCalls_, drawCalls);
    uploads_ += textureUploads;
}

double FrameStats::PercentileSeconds(double p) const {
    if (seconds_.empty()) return 0.0;
    std::vector<double> sorted = seconds_;
    std::sort(sorted.begin(), sorted.end());
    // Nearest rank: the smallest value with at least p % of the frames at or below it.
    const double rank = std::ceil(std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(sorted.size()));
    // The rank counts from 1, the index from 0. With 10 frames, p = 95 gives rank 10 and index 9,
    // the slowest frame; p = 0 gives rank 0, which must not be lowered further or the unsigned
    // index would wrap.
    const size_t index = rank < 1.0 ? 0 : static_cast<size_t>(rank) - 1;
    return sorted[std::min(index, sorted.size() - 1)];
}

double FrameStats::MeanDrawCalls() const {
    return seconds_.empty() ? 0.0 : static_cast<double>(drawCalls_) / static_cast<double>(seconds_.size());
}

std::string FrameStats::Summary() const {
    return "Frame stats: " + std::to_string(framesDrawn()) + " frames drawn, median " +
           numbertext::FormatFixed(PercentileSeconds(50.0) * 1000.0, 2) + " ms, 95th percentile " +
           numbertext::FormatFixed(PercentileSeconds(95.0) * 1000.0, 2) + " ms, " +
           numbertext::FormatFixed(MeanDrawCalls(), 1) + " draw calls a frame (at most " +
           std::to_string(maxDrawCalls_) + "), " + std::to_string(uploads_) + " texture uploads";
}

}  // namespace tessaro
