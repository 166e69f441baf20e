/*
 * Moves clip time forward and writes the sampled values into scene objects. Play, SetStateTime and
 * Update change the time held in a clip's entry of states_; Sample reads it back, wraps it for a
 * looping clip and hands it to Apply, which evaluates the tracks one after another and sets their
 * targets. Entries are matched by clip pointer, so two clips with equal contents keep separate
 * times.
 */
#include "platform/ui/Animation.hpp"

#include <cmath>

#include "platform/SceneObject.hpp"
#include "platform/World.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/RectTransform.hpp"

namespace tessaro {

// Needs keys in time order; outside their range the first or last value holds. With keys (0, 2)
// and (1, 4), time 0.25 gives 2 + 2 × 0.25 = 2.5.
float AnimationTrack::Evaluate(float time) const {
    if (keys.empty()) return 0.f;
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        const Keyframe& b = keys[i];
        if (time > b.time) continue;
        const Keyframe& a = keys[i - 1];
        float span = b.time - a.time;
        return span > 0.f ? a.value + (b.value - a.value) * ((time - a.time) / span) : b.value;
    }
    return keys.back().value;
}

std::shared_ptr<AnimationClip> AnimationClip::Create(std::string name, float length,
                                                     std::vector<AnimationTrack> tracks, bool loop) {
    auto c = std::make_shared<AnimationClip>();
    c->name = std::move(name);
    c->length = length;
    c->loop = loop;
    c->tracks = std::move(tracks);
    return c;
}

// The reference points into states_, so adding the state of another clip can invalidate it. Don't
// hold it across such a call.
AnimationState& AnimationPlayer::State(const std::shared_ptr<AnimationClip>& c) {
    for (AnimationState& s : states_)
        if (s.clip == c) return s;
    states_.push_back({c, 0.f, 1.f});
    return states_.back();
}

float AnimationPlayer::StateTime(const std::shared_ptr<AnimationClip>& c) const {
    for (const AnimationState& s : states_)
        if (s.clip == c) return s.time;
    return 0.f;
}

void AnimationPlayer::SetStateTime(const std::shared_ptr<AnimationClip>& c, float seconds) {
    if (!c) return;
    State(c).time = seconds;
    if (c == clip) Sample();
}

// Keeps the speed already set on the state. Sampling here shows the first pose without waiting for
// the next Update.
void AnimationPlayer::Play() {
    if (!clip) return;
    State(clip).time = 0.f;
    playing_ = true;
    Sample();
}

void AnimationPlayer::Play(const std::shared_ptr<AnimationClip>& c) {
    clip = c;
    Play();
}

// Leaves the time and the pose where they are; a later Play still begins at 0.
void AnimationPlayer::Stop() {
    playing_ = false;
}

void AnimationPlayer::Sample() {
    if (!clip) return;
    float t = State(clip).time;
    // Only the sampled time wraps, the stored one keeps growing: 2.5 s into a 1 s loop samples at
    // 0.5. A zero length must skip fmod, which would return NaN.
    if (clip->loop && clip->length > 0.f) t = std::fmod(t, clip->length);
    Apply(*clip, t);
}

void AnimationPlayer::OnEnable() {
    if (playAutomatically && clip) Play();
}

void AnimationPlayer::Update() {
    if (!playing_ || !clip) return;
    AnimationState& s = State(clip);
    s.time += world().time.deltaTime() * s.speed;
    // Clamping before the last Sample makes the clip end exactly on its final pose: at length 1, a
    // step from 0.95 to 1.05 is sampled at 1.
    if (!clip->loop && s.time >= clip->length) {
        s.time = clip->length;
        playing_ = false;
    }
    Sample();
}

void AnimationPlayer::AddFrameDue(FrameDue& due) const {
    if (playing_ && clip) due.AtGameTime(world().time.timeAsDouble());
}

void AnimationPlayer::Apply(const AnimationClip& c, float time) {
    for (const AnimationTrack& track : c.tracks) {
        SceneObject* target = &sceneObject();
        if (!track.path.empty()) {
            Transform* t = transform().Find(track.path);
            // A track whose target isn't found is skipped, and the others still apply.
            if (!t) continue;
            target = &t->sceneObject();
        }
        float v = track.Evaluate(time);
        Transform& tr = target->transform();
        // Read afresh for each track, so an X track and a Y track on one object add up instead of
        // undoing each other.
        Vec3 scale = tr.localScale();
        switch (track.property) {
            case AnimatedProperty::LocalScale:
                tr.SetLocalScale({v, v, scale.z});
                break;
            case AnimatedProperty::LocalScaleX:
                tr.SetLocalScale({v, scale.y, scale.z});
                break;
            case AnimatedProperty::LocalScaleY:
                tr.SetLocalScale({scale.x, v, scale.z});
                break;
            case AnimatedProperty::AnchoredPositionX:
                if (auto* rt = target->GetComponent<RectTransform>()) rt->anchoredPosition.x = v;
                break;
            case AnimatedProperty::AnchoredPositionY:
                if (auto* rt = target->GetComponent<RectTransform>()) rt->anchoredPosition.y = v;
                break;
            case AnimatedProperty::Alpha:
                if (auto* group = target->GetComponent<CanvasGroup>())
                    group->alpha = v;
                else if (auto* g = target->GetComponent<Graphic>())
                    g->color.a = v;
                break;
        }
    }
}

}  // namespace tessaro
