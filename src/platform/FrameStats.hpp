#pragma once
// FrameStats: what a run drew, frame by frame, summed up at its end (--frame-stats). A frame's
// time is the work of the frame, from reading its events to presenting it; the loop's waits
// between frames are not part of it. Frames the loop did not draw (nothing had changed) are not
// counted.
#include <cstdint>
#include <string>
#include <vector>

namespace tessaro {

class FrameStats {
  public:
    void AddFrame(double seconds, int drawCalls, int textureUploads);

    int framesDrawn() const { return static_cast<int>(seconds_.size()); }
    // The p-th percentile (0..100) of the frame times in seconds, nearest rank; 0 without frames.
    double PercentileSeconds(double p) const;
    double MeanDrawCalls() const;
    int MaxDrawCalls() const { return maxDrawCalls_; }
    std::int64_t textureUploads() const { return uploads_; }

    // One line for the console, such as
    // "Frame stats: 600 frames drawn, median 4.12 ms, 95th percentile 6.80 ms, 9.0 draw calls a
    //  frame (at most 12), 31 texture uploads".
    std::string Summary() const;

  private:
    std::vector<double> seconds_;
    std::int64_t drawCalls_ = 0;
    int maxDrawCalls_ = 0;
    std::int64_t uploads_ = 0;
};

}  // namespace tessaro
