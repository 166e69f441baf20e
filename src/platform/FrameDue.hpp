#pragma once
// FrameDue: when the game next needs a frame although no input comes and nothing on screen moves.
// The world gathers it from its routines, delayed calls, services and components (see
// World::NextFrameDue); the frame loop sleeps until then, or until an event wakes it, instead of
// drawing the same picture again.
//
// Waits are given on the clock they count on. A moment of game time is never due while the time
// scale is 0 (a paused game's countdown waits for the pause to end); real time always runs.
#include <algorithm>
#include <limits>

#include "platform/Time.hpp"

namespace tessaro {

class FrameDue {
  public:
    static constexpr double kNever = std::numeric_limits<double>::infinity();

    // The next frame, whatever the clocks say (an animation, a poll, work under way).
    void Now() { now_ = true; }
    // The frame on which the game clock reaches `gameTime`. A moment already past, or the clock
    // itself, asks for every frame while the clock runs.
    void AtGameTime(double gameTime) { game_ = std::min(game_, gameTime); }
    // The frame on which the real clock reaches `realTime`.
    void AtRealTime(double realTime) { real_ = std::min(real_, realTime); }

    bool now() const { return now_; }
    double gameTime() const { return game_; }
    double realTime() const { return real_; }
    bool never() const { return !now_ && game_ == kNever && real_ == kNever; }

    // Real seconds from the clock's present reading to the earliest due moment: 0 when a frame is
    // due now, kNever when only an event can bring one.
    double SecondsFrom(const Time& time) const {
        if (now_) return 0.0;
        double seconds = real_ - time.realtimeAsDouble();
        if (game_ != kNever && time.timeScale() > 0.f)
            seconds =
                std::min(seconds, (game_ - time.timeAsDouble()) / static_cast<double>(time.timeScale()));
        return std::max(seconds, 0.0);
    }

  private:
    bool now_ = false;
    double game_ = kNever;
    double real_ = kNever;
};

}  // namespace tessaro
