#pragma once
// A minimal animation player for the UI: a clip is a set of tracks, each a property of the player's
// object (or of a descendant found by name) sampled from keyframes with linear interpolation.
// The player keeps one state (time, speed) per clip it has played; time advances with game time
// (it stands still while the time scale is 0). With playAutomatically, the current clip starts
// from 0 each time the player is enabled (an object shown again replays its clip).
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.hpp"

namespace tessaro {

enum class AnimatedProperty {
    LocalScale,  // x and y of the Transform's local scale, together
    LocalScaleX,
    LocalScaleY,
    AnchoredPositionX,  // RectTransform
    AnchoredPositionY,
    Alpha,  // CanvasGroup alpha where the object has one, else the Graphic colour's alpha
};

struct Keyframe {
    float time = 0.f;
    float value = 0.f;
};

struct AnimationTrack {
    std::string path;  // "" for the player's own object, else the name of a descendant
    AnimatedProperty property = AnimatedProperty::LocalScale;
    std::vector<Keyframe> keys;  // in time order
    float Evaluate(float time) const;
};

struct AnimationClip {
    std::string name;
    float length = 1.f;  // seconds
    bool loop = false;
    std::vector<AnimationTrack> tracks;

    static std::shared_ptr<AnimationClip> Create(std::string name, float length,
                                                 std::vector<AnimationTrack> tracks, bool loop = false);
};

struct AnimationState {
    std::shared_ptr<AnimationClip> clip;
    float time = 0.f;
    float speed = 1.f;
};

class AnimationPlayer : public Cloneable<AnimationPlayer> {
  public:
    std::shared_ptr<AnimationClip> clip;  // the current clip
    bool playAutomatically = true;

    // Plays the current clip (or `c`, which becomes current) from the start.
    void Play();
    void Play(const std::shared_ptr<AnimationClip>& c);
    void Stop();
    bool isPlaying() const { return playing_; }

    // The state of a clip, made on first use.
    AnimationState& State(const std::shared_ptr<AnimationClip>& c);
    // Sets the time of a clip's state; for the current clip the pose is applied at once.
    void SetStateTime(const std::shared_ptr<AnimationClip>& c, float seconds);
    float StateTime(const std::shared_ptr<AnimationClip>& c) const;
    // Applies the current clip's pose at its state's time.
    void Sample();

  protected:
    void OnEnable() override;
    void Update() override;
    // Every frame while a clip plays on the game clock.
    void AddFrameDue(FrameDue& due) const override;

  private:
    void Apply(const AnimationClip& c, float time);
    std::vector<AnimationState> states_;
    bool playing_ = false;
};

}  // namespace tessaro
