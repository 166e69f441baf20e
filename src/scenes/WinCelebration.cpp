/*
 * Polls each frame for a won puzzle, plays a timed celebration once, then hands over to the win
 * panel. `LateUpdate` drives it: the first frame on which `Won` holds calls `Begin`, and from that
 * same frame on it advances the flakes and rewrites the light's place and the fade, which
 * `DrawGraphic` reads when it draws. `Finish` is the one way out, reached by time or by a press,
 * and it latches `finished_`, so the component does not celebrate again. The graphic works in
 * screen heights for flake positions but in pixels for the light.
 */
#include "scenes/WinCelebration.hpp"

#include <algorithm>
#include <cmath>

#include "engine/PuzzleController.hpp"
#include "platform/Camera.hpp"
#include "platform/DrawList.hpp"
#include "platform/World.hpp"

namespace tessaro::scenes {

namespace {

constexpr ColorRGBA kConfettiColours[] = {
    {0.98f, 0.62f, 0.20f, 1.f}, {0.30f, 0.70f, 0.36f, 1.f}, {0.93f, 0.30f, 0.42f, 1.f},
    {0.24f, 0.56f, 0.92f, 1.f}, {0.99f, 0.86f, 0.25f, 1.f}, {0.64f, 0.40f, 0.88f, 1.f},
    {1.f, 1.f, 1.f, 1.f},
};
constexpr float kPi = 3.14159265f;

}  // namespace

// Replaces whatever flakes are left. The same count, aspect and seed give the same burst, because
// the random draws are made in a fixed order; adding or moving a draw changes the flakes that
// follow. A negative count gives an empty burst, and the clamp keeps `reserve` from seeing it as a
// huge size.
void CelebrationGraphic::Burst(int count, float aspect, std::uint32_t seed) {
    std::mt19937 rng(seed);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    flakes_.clear();
    flakes_.reserve(static_cast<size_t>(std::max(0, count)));
    for (int i = 0; i < count; ++i) {
        const bool left = i % 2 == 0;
        Flake f;
        // One unit is a screen height on both axes, so the right edge is at x = `aspect`, not 1.
        f.position = {left ? uniform(0.f, 0.05f) : aspect - uniform(0.f, 0.05f), uniform(-0.04f, 0.02f)};
        // Up and in toward the middle, fast enough to reach the top third of the screen.
        const float angle = uniform(52.f, 80.f) * kPi / 180.f;
        const float speed = uniform(1.7f, 3.1f);
        // Wide screens get more sideways speed so that flakes still reach inward: at 16:9 the
        // factor is about 1.42, and at 1.25 or narrower it stays 1.
        f.velocity = {(left ? 1.f : -1.f) * std::cos(angle) * speed * std::max(1.f, aspect * 0.8f),
                      std::sin(angle) * speed};
        f.size = {uniform(0.012f, 0.022f), uniform(0.006f, 0.011f)};
        f.angle = uniform(0.f, 2.f * kPi);
        f.spin = uniform(-9.f, 9.f);
        f.flip = uniform(0.f, 2.f * kPi);
        f.flipRate = uniform(5.f, 14.f);
        // Sides alternate by twos and there are seven colours, so both corners go through the
        // whole palette: flakes 0 and 7 share a colour but start on opposite sides.
        f.color = kConfettiColours[static_cast<size_t>(i) % std::size(kConfettiColours)];
        flakes_.push_back(f);
    }
}

void CelebrationGraphic::Step(float dt) {
    if (dt <= 0.f) return;
    // Exponential damping does not depend on the frame rate: two half steps multiply to the same
    // factor as one whole step. With drag 2.2, a step of 1/60 s keeps about 96% of the speed.
    const float keep = std::exp(-drag * dt);
    for (Flake& f : flakes_) {
        f.velocity.y -= gravity * dt;
        f.velocity *= keep;
        // Paper flutters sideways as it falls.
        f.position += (f.velocity + Vec2{0.06f * std::sin(f.flip * 0.5f), 0.f}) * dt;
        f.angle += f.spin * dt;
        f.flip += f.flipRate * dt;
    }
}

void CelebrationGraphic::DrawGraphic(DrawList& out, const UiDrawContext& context) {
    const RectF& r = context.rect;
    const ColorRGBA tint = color * context.multiply;
    const float a = std::clamp(alpha, 0.f, 1.f) * tint.a;
    if (a <= 0.f || r.height <= 0.f) return;

    // The light: a slanted band, bright in its middle and soft at its edges, over the picture.
    if (sweep >= 0.f && sweep <= 1.f && sweepRect.width > 0.f && sweepRect.height > 0.f) {
        const RectF& p = sweepRect;
        const float band = std::max(40.f, p.height * 0.28f);
        const float slant = p.height * 0.35f;
        // Both ends of the sweep lie fully outside the picture, lean included. For a picture at x
        // = 100, 500 wide and high, band is 140 and slant 175, so the centre runs from -215 to
        // 915: at 0 the rightmost point is 30, at 1 the leftmost is 845.
        const float centre = p.x - band - slant + sweep * (p.width + 2.f * band + 2.f * slant);
        // The soft edge keeps the bright colour and drops only its alpha, so blending across the
        // quad does not darken it.
        const ColorRGBA bright{1.f, 0.98f, 0.9f, 0.42f * a}, clear{1.f, 0.98f, 0.9f, 0.f};
        auto corner = [&](float x, float y, ColorRGBA c) { return DrawVertex{{x, y}, {0.f, 0.f}, c}; };
        const float y0 = p.y, y1 = p.y + p.height;
        std::vector<DrawVertex> v;
        for (int side = -1; side <= 1; side += 2) {
            const float edge = centre + static_cast<float>(side) * band * 0.5f;
            // A quad from the bright middle line to one soft edge, leaning by `slant` at the top.
            const DrawVertex m0 = corner(centre, y0, bright), m1 = corner(centre + slant, y1, bright);
            const DrawVertex e0 = corner(edge, y0, clear), e1 = corner(edge + slant, y1, clear);
            v.insert(v.end(), {m0, e0, e1, m0, e1, m1});
        }
        out.PushClip(p);
        out.AddTriangles(nullptr, std::move(v));
        out.PopClip();
    }

    if (flakes_.empty()) return;
    std::vector<DrawVertex> v;
    v.reserve(flakes_.size() * 6);
    const float h = r.height;
    // On a 1080 by 1920 screen a flake of width 0.02 is 21.6 pixels wide, not 38.4.
    const float paper = std::min(r.width, r.height);  // flakes keep their size on a tall screen
    for (const Flake& f : flakes_) {
        const Vec2 centre{r.x + f.position.x * h, r.y + f.position.y * h};
        // Flakes start no lower than -0.04, so a fresh one passes this test. Skipped flakes stay
        // in the list until `Clear`.
        if (centre.y < r.y - 0.05f * h) continue;  // fallen out of sight
        // A turning strip of paper, narrowed as it flips over.
        const float half_w = 0.5f * f.size.x * paper * std::max(0.15f, std::abs(std::cos(f.flip)));
        const float half_h = 0.5f * f.size.y * paper;
        const Vec2 ax{std::cos(f.angle) * half_w, std::sin(f.angle) * half_w};
        const Vec2 ay{-std::sin(f.angle) * half_h, std::cos(f.angle) * half_h};
        ColorRGBA c = f.color;
        // The back of the paper is a shade darker.
        if (std::sin(f.flip) < 0.f) c = {c.r * 0.75f, c.g * 0.75f, c.b * 0.75f, c.a};
        c.a *= a;
        const DrawVertex q[4] = {{centre - ax - ay, {0.f, 0.f}, c},
                                 {centre + ax - ay, {0.f, 0.f}, c},
                                 {centre + ax + ay, {0.f, 0.f}, c},
                                 {centre - ax + ay, {0.f, 0.f}, c}};
        v.insert(v.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
    }
    if (!v.empty()) out.AddTriangles(nullptr, std::move(v));
}

bool WinCelebration::Won() const {
    const GameController* g = game.get();
    const PuzzleController* p = g ? g->puzzle.get() : nullptr;
    return g && p && g->gameFinished() && p->IsAssembled();
}

void WinCelebration::Begin() {
    running_ = true;
    elapsed_ = 0.f;
    if (CelebrationGraphic* gr = graphic.get()) {
        // A screen with no height would divide by zero, so 16:9 stands in.
        const float aspect = world().screen.height > 0 ? static_cast<float>(world().screen.width) /
                                                             static_cast<float>(world().screen.height)
                                                       : 16.f / 9.f;
        gr->Burst(flakeCount, aspect, seed);
        gr->sweep = -1.f;
        gr->alpha = 1.f;
        gr->sceneObject().SetActive(true);
    }
    if (GameController* g = game.get(); g && sound) g->PlaySound(sound);
}

void WinCelebration::Finish() {
    // A call before the win or after the end does nothing, so the panel is not opened twice from
    // here.
    if (!running_) return;
    running_ = false;
    finished_ = true;
    if (CelebrationGraphic* gr = graphic.get()) {
        gr->Clear();
        gr->sceneObject().SetActive(false);
    }
    if (GameController* g = game.get())
        if (SceneObject* panel = g->winUI.get()) panel->SetActive(true);
}

void WinCelebration::LateUpdate() {
    if (finished_) return;
    if (!running_) {
        if (!Won()) return;
        Begin();
    }
    GameController* g = game.get();
    // The panel waits for the end (the game shows it at the win).
    if (SceneObject* panel = g ? g->winUI.get() : nullptr; panel && panel->activeSelf())
        panel->SetActive(false);
    const float dt = world().time.unscaledDeltaTime();
    elapsed_ += dt;
    CelebrationGraphic* gr = graphic.get();
    if (gr) {
        gr->Step(dt);
        // The light crosses the picture in the first part, the confetti fades in the last.
        constexpr float kSweepFrom = 0.25f, kSweepFor = 1.1f;
        // Negative before 0.25 s and above 1 after 1.35 s, and `DrawGraphic` skips the light for
        // both; at 0.8 s it is 0.5, halfway.
        gr->sweep = (elapsed_ - kSweepFrom) / kSweepFor;
        gr->alpha = std::clamp((duration - elapsed_) / 0.5f, 0.f, 1.f);
        const Camera* cam = g ? g->gameCamera.get() : nullptr;
        const PuzzleController* p = g ? g->puzzle.get() : nullptr;
        if (cam && p) {
            // Projected anew each frame, so the light follows the camera. The minimum and absolute
            // values keep the size positive even if the corners swap on screen.
            const Vec3 lo = cam->WorldToScreenPoint(p->puzzleBounds.min());
            const Vec3 hi = cam->WorldToScreenPoint(p->puzzleBounds.max());
            gr->sweepRect = {std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::abs(hi.x - lo.x),
                             std::abs(hi.y - lo.y)};
        }
    }
    // A tap (or a click, or a key) ends it: the player wants the panel.
    const Input& in = world().input;
    // Presses in the first 0.2 s are ignored, so one made just as the puzzle is completed does not
    // cut the celebration off.
    const bool tapped = elapsed_ > 0.2f &&
                        (in.GetMouseButtonDown(0) || in.GetKeyDown(Key::Space) || in.GetKeyDown(Key::Return));
    if (elapsed_ >= duration || tapped) Finish();
}

}  // namespace tessaro::scenes
