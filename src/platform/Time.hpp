#pragma once
// The frame clock. Game time advances with the time scale (it stands still at 0); real time does not.

namespace tessaro {

class Time {
  public:
    // Game time in seconds since start, and the last frame's duration in game time.
    float time() const { return static_cast<float>(time_); }
    double timeAsDouble() const { return time_; }
    float deltaTime() const { return deltaTime_; }
    // Real time in seconds since start, and the last frame's real duration.
    float realtimeSinceStartup() const { return static_cast<float>(realtime_); }
    double realtimeAsDouble() const { return realtime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    int frameCount() const { return frameCount_; }

    float timeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale < 0.f ? 0.f : scale; }

    // Longest frame the clock accepts (a stall is not replayed as one huge step).
    static constexpr float kMaxDeltaTime = 1.f / 3.f;

    // Called by the frame loop at the start of each frame with the real time that passed. Of it,
    // `idleSeconds` the loop slept because nothing was due: that part counts in full (nothing moved
    // meanwhile, and a countdown must not lose the time), only the rest is held to kMaxDeltaTime.
    void Advance(float realDelta, float idleSeconds = 0.f) {
        if (realDelta < 0.f) realDelta = 0.f;
        idleSeconds = idleSeconds < 0.f ? 0.f : (idleSeconds > realDelta ? realDelta : idleSeconds);
        realtime_ += static_cast<double>(realDelta);
        const float busy = realDelta - idleSeconds;
        unscaledDeltaTime_ = (busy > kMaxDeltaTime ? kMaxDeltaTime : busy) + idleSeconds;
        deltaTime_ = unscaledDeltaTime_ * timeScale_;
        time_ += static_cast<double>(deltaTime_);
        ++frameCount_;
    }

  private:
    double time_ = 0.0;
    double realtime_ = 0.0;
    float deltaTime_ = 0.f;
    float unscaledDeltaTime_ = 0.f;
    float timeScale_ = 1.f;
    int frameCount_ = 0;
};

}  // namespace tessaro
