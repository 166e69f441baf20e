/*
 * Keeps a looping clock and draws one of six short gesture scenes from it. Show picks the scene
 * and rewinds the clock, Update moves the clock on, and DrawGraphic works out every position from
 * the current time, so no other state passes from frame to frame. Each scene lays overlapping
 * eased ramps along the loop, with times in plain seconds, and hands its shapes to a Painter,
 * which turns table units into pixels and adds the quads from back to front. A change to one start
 * time usually means moving the press, glide and glow times that follow it.
 */
#include "scenes/TutorialAnimation.hpp"

#include <algorithm>
#include <cmath>

#include "platform/DrawList.hpp"
#include "platform/World.hpp"

namespace tessaro::scenes {

namespace {

// The little table is 10 units high; the puzzle is 3 × 2 cells of 1.7 units.
constexpr int kCols = 3, kRows = 2;
constexpr float kCell = 1.7f;
// The stage is drawn this much larger than its 10 units, about its middle.
constexpr float kStageZoom = 1.6f;

float Clamp01(float v) {
    return std::clamp(v, 0.f, 1.f);
}
// 0 before `from`, 1 after `from + length`, eased in between.
float Ease(float t, float from, float length) {
    // The curve is flat at both ends, so movements start and stop without a jerk. With from 0.6
    // and length 1.1, t = 1.15 gives x = 0.5 and a result of 0.5. The length must not be zero.
    const float x = Clamp01((t - from) / length);
    return x * x * (3.f - 2.f * x);
}
Vec2 Lerp(Vec2 a, Vec2 b, float k) {
    return a + (b - a) * k;
}

// Draws in the table's units: x from 0 to the width (in units), y from 0 to 10, 0 at the bottom.
struct Painter {
    DrawList& out;
    RectF rect;
    float unit;        // pixels a unit
    Vec2 origin;       // pixels of the table's (0, 0)
    float zoom = 1.f;  // about `pivot`
    Vec2 pivot{0.f, 0.f};
    Vec2 shift{0.f, 0.f};
    const TutorialAnimation& anim;
    float alpha;

    // The zoom leaves the pivot where it is, and the shift is added after it, so a shift is
    // measured in unzoomed units. At zoom 1.6 a point 1 unit right of the pivot lands 1.6 units
    // right of it, and a shift of 1 still moves it by 1.
    Vec2 Px(Vec2 p) const {
        const Vec2 q = (p - pivot) * zoom + pivot + shift;
        return origin + q * unit;
    }

    // A turned rectangle, plain or with (part of) a texture.
    void Rect(Vec2 centre, Vec2 half, float angle, ColorRGBA c,
              std::shared_ptr<const Texture> texture = nullptr, RectF uv = {0.f, 0.f, 1.f, 1.f}) {
        // The half-width and half-height vectors are turned by the angle, counter-clockwise as y
        // points up, and the corners are sums of them. Corners and texture coordinates must run in
        // the same order, from bottom left round to top left, or the picture would be twisted.
        const Vec2 ax{std::cos(angle) * half.x, std::sin(angle) * half.x};
        const Vec2 ay{-std::sin(angle) * half.y, std::cos(angle) * half.y};
        const Vec2 corners[4] = {Px(centre - ax - ay), Px(centre + ax - ay), Px(centre + ax + ay),
                                 Px(centre - ax + ay)};
        const Vec2 uvs[4] = {
            {uv.xMin(), uv.yMin()}, {uv.xMax(), uv.yMin()}, {uv.xMax(), uv.yMax()}, {uv.xMin(), uv.yMax()}};
        // Every shape passes through here, so the tint's alpha and the loop's fade reach the whole
        // scene at this one place.
        c.a *= alpha;
        out.AddQuad(std::move(texture), corners, uvs, c);
    }

    // A piece of the picture: cell (col, row), row 0 at the top, its centre at `centre`.
    void Piece(int col, int row, Vec2 centre, float angle = 0.f, float lift = 0.f, float fade = 1.f) {
        // The shadow's offset is not turned with the piece, so the light seems to come from the
        // same side at any angle.
        const Vec2 half{kCell * 0.5f, kCell * 0.5f};
        // Its shadow, longer while it is lifted.
        const float drop = 0.07f + 0.18f * lift;
        Rect(centre + Vec2{drop, -drop}, half, angle, {0.f, 0.f, 0.f, (0.3f + 0.2f * lift) * fade});
        // A thin light rim, then the picture.
        Rect(centre, half + Vec2{0.05f, 0.05f}, angle, {1.f, 1.f, 1.f, 0.55f * fade});
        if (anim.picture) {
            // Texture y runs upwards while rows count downwards, hence the 1 minus. Cell (2, 1)
            // starts at x = 2/3, y = 0, and cell (0, 0) at x = 0, y = 1/2.
            const RectF uv{static_cast<float>(col) / kCols, 1.f - static_cast<float>(row + 1) / kRows,
                           1.f / kCols, 1.f / kRows};
            Rect(centre, half, angle, {1.f, 1.f, 1.f, fade}, anim.picture, uv);
        } else {
            // Without a picture each cell gets its own shade, from k = 0 for the first to 5/6 for
            // the last, so the pieces can still be told apart.
            const float k = static_cast<float>(col + row * kCols) / (kCols * kRows);
            Rect(centre, half, angle, {0.3f + 0.5f * k, 0.5f, 0.8f - 0.4f * k, fade});
        }
    }

    // Pressing shrinks the disc from 0.42 to 0.34 units and brings up a ring of radius 0.69.
    // Without a fingertip sprite the scene plays on with no finger.
    void Finger(Vec2 at, float pressed, float fade = 1.f) {
        if (fade <= 0.f || !anim.fingertip) return;
        const float r = 0.42f - 0.08f * pressed;
        // A soft ring while it presses.
        Rect(at, {r + 0.35f * pressed, r + 0.35f * pressed}, 0.f, {1.f, 1.f, 1.f, 0.22f * pressed * fade},
             anim.fingertip->texture);
        Rect(at, {r, r}, 0.f, {1.f, 1.f, 1.f, 0.9f * fade}, anim.fingertip->texture);
    }

    // Draws only while k is strictly between 0 and 1, so callers can pass an unclamped (t - start)
    // / length. The disc grows from 1.02 to 2.04 units in radius as it fades out.
    void Glow(Vec2 centre, float k) {
        if (k <= 0.f || k >= 1.f || !anim.fingertip) return;
        const float r = kCell * (0.6f + 0.6f * k);
        Rect(centre, {r, r}, 0.f, {1.f, 0.95f, 0.7f, 0.45f * (1.f - k)}, anim.fingertip->texture);
    }
};

Vec2 Home(int col, int row, Vec2 frameCentre) {
    return frameCentre + Vec2{(static_cast<float>(col) - (kCols - 1) * 0.5f) * kCell,
                              ((kRows - 1) * 0.5f - static_cast<float>(row)) * kCell};
}

}  // namespace

// A number out of range is clamped, so -1 shows Assemble and 9 shows Hint. Showing the current
// gesture again restarts it.
void TutorialAnimation::Show(int gesture) {
    gesture_ = static_cast<TutorialGesture>(std::clamp(gesture, 0, kTutorialGestureCount - 1));
    phase_ = 0.f;
}

void TutorialAnimation::Update() {
    // The remainder is kept when the loop wraps: 3.35 + 0.1 with a loop of 3.4 carries on at 0.05.
    // loopSeconds must not be zero.
    phase_ = std::fmod(phase_ + world().time.unscaledDeltaTime(), loopSeconds);
}

void TutorialAnimation::DrawGraphic(DrawList& out, const UiDrawContext& context) {
    const RectF& r = context.rect;
    const ColorRGBA tint = color * context.multiply;
    // An empty rect stops here, before the divisions by the height and the unit below.
    if (r.width <= 0.f || r.height <= 0.f || tint.a <= 0.f) return;
    const float unit = r.height / 10.f;
    const float width = r.width / unit;
    // The values follow the order of Painter's fields, so reordering those means changing this
    // line and the second Painter in Look.
    Painter p{out, r, unit, {r.x, r.y}, kStageZoom, {width * 0.5f, 5.f}, {0.f, 0.f}, *this, tint.a};
    const float t = phase_;
    // The loop fades in and out at its ends so that it starts again softly.
    p.alpha = tint.a * std::min(Clamp01(t / 0.2f), Clamp01((loopSeconds - t) / 0.25f));

    // The zoom pushes the table past the rect's edges, and the clip cuts it off there.
    out.PushClip(r);
    // The table.
    p.Rect({width * 0.5f, 5.f}, {width * 0.5f, 5.f}, 0.f, {0.16f, 0.2f, 0.24f, 1.f});
    // Places are offsets from the middle, so the layout stays centred whatever the rect's
    // proportions. Only the outer parts depend on the width.
    const Vec2 frame{width * 0.5f - 1.6f, 5.4f};
    const Vec2 side{width * 0.5f + 3.3f, 5.f};  // where loose pieces lie
    auto ghost = [&] {
        // The frame: the faded picture where the pieces go.
        const Vec2 half{kCell * kCols * 0.5f, kCell * kRows * 0.5f};
        p.Rect(frame, half + Vec2{0.08f, 0.08f}, 0.f, {0.f, 0.f, 0.f, 0.35f});
        if (picture) p.Rect(frame, half, 0.f, {1.f, 1.f, 1.f, 0.16f}, picture);
    };

    switch (gesture_) {
        case TutorialGesture::Assemble: {
            ghost();
            // One starting place for each cell, in the order of i, so it needs kCols * kRows
            // entries.
            const Vec2 from[6] = {{side.x - 0.6f, 7.0f},       {side.x + 0.9f, 5.8f},
                                  {side.x - 0.2f, 4.2f},       {side.x + 1.1f, 3.0f},
                                  {width * 0.5f - 6.3f, 6.9f}, {width * 0.5f - 6.0f, 3.1f}};
            for (int i = 0; i < kCols * kRows; ++i) {
                const int col = i % kCols, row = i / kCols;
                // Starts are 0.28 s apart and a flight takes 0.55 s, so flights overlap. The last
                // piece leaves at 1.65 s and lands at 2.2 s.
                const float k = Ease(t, 0.25f + 0.28f * static_cast<float>(i), 0.55f);
                const float turn = (1.f - k) * (i % 2 ? 0.35f : -0.3f);
                p.Piece(col, row, Lerp(from[i], Home(col, row, frame), k), turn,
                        k > 0.f && k < 1.f ? 1.f : 0.f);
            }
            break;
        }
        case TutorialGesture::Drag: {
            ghost();
            // The last cell is left out here and drawn after the others, so the dragged piece
            // passes over them.
            for (int i = 0; i < kCols * kRows - 1; ++i)
                p.Piece(i % kCols, i / kCols, Home(i % kCols, i / kCols, frame));
            const Vec2 home = Home(2, 1, frame);
            const Vec2 loose = side + Vec2{0.8f, -1.6f};
            const Vec2 near = home + Vec2{0.35f, -0.3f};
            const float drag = Ease(t, 0.6f, 1.1f);
            const float glide = Ease(t, 1.85f, 0.35f);
            // The drag ends at 1.7 s a little short of home, and the glide covers the rest from
            // 1.85 to 2.2 s, when the glow starts.
            const Vec2 at = Lerp(Lerp(loose, near, drag), home, glide);
            const float pressed = t > 0.45f && t < 1.75f ? 1.f : 0.f;
            p.Piece(2, 1, at, 0.f, pressed);
            p.Glow(home, (t - 2.2f) / 0.6f);
            // The fingertip comes to the piece, drags it, and lifts away.
            const Vec2 grip = Lerp(loose, near, drag) + Vec2{0.2f, -0.2f};
            // The grip leaves out the glide, so the finger, which lets go at 1.75 s, stays behind
            // while the piece moves home by itself.
            const Vec2 fingerAt = t < 0.45f   ? Lerp(grip + Vec2{1.6f, -1.8f}, grip, Ease(t, 0.f, 0.45f))
                                  : t < 1.75f ? grip
                                              : Lerp(grip, grip + Vec2{1.2f, -1.4f}, Ease(t, 1.75f, 0.5f));
            p.Finger(fingerAt, pressed, t < 2.4f ? 1.f : Clamp01(1.f - (t - 2.4f) / 0.3f));
            break;
        }
        case TutorialGesture::Join: {
            ghost();
            const Vec2 a0 = side + Vec2{-0.6f, 1.7f};  // the left piece of the pair waits
            const Vec2 b0 = side + Vec2{0.9f, -1.9f};
            const Vec2 b1 = a0 + Vec2{kCell, 0.f};  // its place beside it
            const float push = Ease(t, 0.5f, 1.0f);
            const float together = Ease(t, 1.9f, 0.9f);
            const Vec2 move = Vec2{-2.6f, -0.9f} * together;
            // The push stops short by a small offset at 1.5 s, and the second term takes that
            // offset away by 1.7 s. The piece is then exactly one cell right of its neighbour,
            // just as joined turns true.
            const Vec2 b = Lerp(b0, b1 + Vec2{0.25f, -0.15f}, push) +
                           (b1 - (b1 + Vec2{0.25f, -0.15f})) * Ease(t, 1.5f, 0.2f);
            const bool joined = t >= 1.7f;
            p.Piece(0, 0, a0 + (joined ? move : Vec2{0.f, 0.f}), 0.f,
                    joined && together > 0.f && together < 1.f ? 1.f : 0.f);
            p.Piece(1, 0, b + (joined ? move : Vec2{0.f, 0.f}), 0.f,
                    t > 0.4f && t < 1.5f ? 1.f : (joined && together > 0.f && together < 1.f ? 1.f : 0.f));
            p.Glow(a0 + Vec2{kCell * 0.5f, 0.f}, (t - 1.6f) / 0.5f);
            const float pressed = (t > 0.35f && t < 1.5f) || (t > 1.85f && t < 2.8f) ? 1.f : 0.f;
            // The move is still zero at 1.7 s, as it only starts at 1.9 s, so the finger does not
            // jump between the two branches.
            const Vec2 fingerAt = t < 1.7f ? b + Vec2{0.2f, -0.2f} : b + move + Vec2{0.2f, -0.2f};
            p.Finger(fingerAt, pressed, Clamp01(t / 0.3f) * Clamp01((3.1f - t) / 0.3f));
            break;
        }
        case TutorialGesture::Turn: {
            const Vec2 c{width * 0.5f, 5.f};
            const float k = Ease(t, 0.7f, 1.4f);
            // Starts a quarter turn (1.5708 radians) off and comes upright at 2.1 s, shortly
            // before the fingers let go.
            const float angle = 1.5708f * (1.f - k);
            const bool pressed = t > 0.5f && t < 2.3f;
            p.Piece(1, 0, c, angle, pressed ? 1.f : 0.f);
            p.Glow(c, (t - 2.2f) / 0.6f);
            // Two fingertips on opposite sides, turning with the piece.
            const float reach = 1.35f;
            // s is -1 and then 1, which puts the fingers half a turn apart. A reach of 1.35 lies
            // just outside the piece's corners, which are about 1.2 from its centre.
            for (int s = -1; s <= 1; s += 2) {
                const float a = angle + 0.6f + (s > 0 ? 0.f : 3.14159f);
                p.Finger(c + Vec2{std::cos(a), std::sin(a)} * reach, pressed ? 1.f : 0.f,
                         Clamp01(t / 0.4f) * Clamp01((2.8f - t) / 0.3f));
            }
            break;
        }
        case TutorialGesture::Look: {
            // One finger pans the whole table, then two spread apart and it zooms in.
            const float pan = Ease(t, 0.4f, 0.9f);
            const float zoom = Ease(t, 1.7f, 0.9f);
            // Set before the frame and pieces are drawn, as Px reads the shift and zoom on each
            // call. The table's background has been drawn by now and stays still.
            p.shift = Vec2{-1.2f, 0.4f} * pan;
            p.zoom = kStageZoom * (1.f + 0.25f * zoom);
            ghost();
            for (int i = 0; i < 3; ++i) p.Piece(i, 0, Home(i, 0, frame));
            p.Piece(0, 1, side + Vec2{-0.4f, 1.9f}, 0.2f);
            p.Piece(1, 1, side + Vec2{0.9f, -1.4f}, -0.15f);
            p.Piece(2, 1, Vec2{width * 0.5f - 6.0f, 3.2f}, 0.1f);
            // The fingers get a painter without the pan and the growing zoom, so they keep their
            // size. It takes p.alpha, which already holds the loop's fade.
            const Painter screen{out,        r,     unit,   {r.x, r.y}, kStageZoom, {width * 0.5f, 5.f},
                                 {0.f, 0.f}, *this, p.alpha};
            Painter fingers = screen;
            const Vec2 mid{width * 0.5f, 5.f};
            // The single finger has faded out at 1.55 s and the pair fades in from there, so the
            // change is not seen.
            if (t < 1.55f) {
                const Vec2 from = mid + Vec2{1.2f, -1.f};
                // The division cancels the painter's own zoom: -0.75 table units times 1.6 is the
                // -1.2 that the table is shifted, so finger and table move together.
                fingers.Finger(from + Vec2{-1.2f, 0.4f} * pan / kStageZoom, t > 0.3f && t < 1.35f ? 1.f : 0.f,
                               Clamp01(t / 0.3f) * Clamp01((1.55f - t) / 0.2f));
            } else {
                const float spread = 0.8f + 0.9f * zoom;
                const float fade = Clamp01((t - 1.55f) / 0.2f) * Clamp01((3.0f - t) / 0.3f);
                fingers.Finger(mid + Vec2{-0.7f, 0.7f} * spread, 1.f, fade);
                fingers.Finger(mid + Vec2{0.7f, -0.7f} * spread, 1.f, fade);
            }
            break;
        }
        case TutorialGesture::Hint: {
            ghost();
            for (int i = 1; i < kCols * kRows; ++i)
                p.Piece(i % kCols, i / kCols, Home(i % kCols, i / kCols, frame));
            const Vec2 button{width * 0.5f + 7.2f, 7.2f};
            const float press = t > 0.7f && t < 0.95f ? 1.f : 0.f;
            // The fingertip's disc, tinted, serves as the button's face; without it the button is
            // a plain square. It shrinks by 8% while pressed, from 0.75 to 0.69.
            p.Rect(button, Vec2{0.75f, 0.75f} * (1.f - 0.08f * press), 0.f, {0.16f, 0.47f, 0.64f, 1.f},
                   fingertip ? fingertip->texture : nullptr);
            if (hintIcon) p.Rect(button, {0.5f, 0.5f}, 0.f, {1.f, 1.f, 1.f, 1.f}, hintIcon->texture);
            const Vec2 loose = side + Vec2{0.6f, -1.8f};
            const Vec2 home = Home(0, 0, frame);
            const float glide = Ease(t, 1.2f, 0.9f);
            p.Piece(0, 0, Lerp(loose, home, glide), 0.25f * (1.f - glide),
                    glide > 0.f && glide < 1.f ? 1.f : 0.f);
            p.Glow(home, (t - 2.1f) / 0.6f);
            const Vec2 tapFrom = button + Vec2{-1.5f, -2.f};
            // The finger reaches the button at 0.7 s, the moment the press begins. The piece sets
            // off at 1.2 s, after the release, so it reads as the tap's result.
            p.Finger(Lerp(tapFrom, button, Ease(t, 0.2f, 0.5f)) + Vec2{0.f, 0.f}, press,
                     Clamp01(t / 0.2f) * Clamp01((1.4f - t) / 0.3f));
            break;
        }
    }
    // Each case leaves by break, not return, so that the clip pushed above is popped.
    out.PopClip();
}

}  // namespace tessaro::scenes
