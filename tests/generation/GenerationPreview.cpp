// Writes pictures of a generated puzzle for looking at the cut by eye:
//   generation_preview <output folder> [cols rows]
// knob.png        the knob template, enlarged four times, over a checkerboard
// assembled.png   every piece at home over a loud magenta, which any gap or seam would show
// in-game.png     every piece at home over the picture faded to 10 % on a dark table, as in play,
//                 and a corner of it enlarged four times
// scattered.png   the same pieces pulled apart, with their shadows, over a dark table
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "HeadlessWorld.hpp"
#include "StbWrite.hpp"
#include "TestImages.hpp"
#include "generation/KnobTemplate.hpp"
#include "generation/PuzzleGenerator_Runtime.hpp"
#include "platform/SceneObject.hpp"

using namespace tessaro;

namespace {

// Draws a generated puzzle into PNG files with plain pixel arithmetic, so the cut can be judged
// without a renderer. Canvas is an opaque picture held bottom row first: textures are blended onto
// it one after another, and saving flips it to the top-first order of PNG. main enlarges the knob
// template, has the generator cut a synthetic landscape, then walks the children of the puzzle's
// root once for each view. Those views share one conversion from a piece's position to canvas
// pixels.
struct Canvas {
    Canvas(int w, int h, ColorRGBA fill) : width(w), height(h), px(static_cast<size_t>(w * h), fill) {}
    // Lays `t` with its lower-left corner at (x0, y0) (bottom-up pixels), tinted, "over" what is there.
    void Over(const Texture& t, int x0, int y0, ColorRGBA tint = ColorRGBA::White()) {
        // Pixels outside the canvas are dropped one by one, so a texture may hang over any edge.
        // The result's alpha is always 1: the canvas stays opaque however many layers are laid,
        // and the order of the calls decides what ends up on top.
        for (int y = 0; y < t.height(); ++y)
            for (int x = 0; x < t.width(); ++x) {
                int cx = x0 + x, cy = y0 + y;
                if (cx < 0 || cy < 0 || cx >= width || cy >= height) continue;
                ColorRGBA s = ColorRGBA(t.GetPixel32(x, y)) * tint;
                ColorRGBA& d = px[static_cast<size_t>(cy * width + cx)];
                d = ColorRGBA(s.r * s.a + d.r * (1 - s.a), s.g * s.a + d.g * (1 - s.a),
                              s.b * s.a + d.b * (1 - s.a), 1.f);
            }
    }
    bool Save(const std::string& path) const {
        std::vector<std::uint8_t> rgba;
        rgba.reserve(px.size() * 4);
        // PNG stores the top row first, while px holds the bottom row first, so rows are written
        // from the last to the first.
        for (int y = height - 1; y >= 0; --y)
            for (int x = 0; x < width; ++x) {
                Color32 c = px[static_cast<size_t>(y * width + x)].ToColor32();
                rgba.insert(rgba.end(), {c.r, c.g, c.b, 255});
            }
        auto png = stbw::Png(rgba.data(), width, height);
        test::WriteFile(path, png);
        return !png.empty();
    }
    int width, height;
    // Row-major with the bottom row first: pixel (x, y) is at y * width + x.
    std::vector<ColorRGBA> px;
};

// A picture with soft gradients, hard edges and fine stripes, so that any misplaced pixel shows.
std::shared_ptr<Texture> Landscape(int w, int h) {
    auto t = Texture::Create(w, h);
    t->name = "landscape";
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // v grows upwards, since textures hold the bottom row first. Later tests overwrite
            // earlier ones: sky, sun, hill, then the checks at the foot.
            float u = static_cast<float>(x) / static_cast<float>(w),
                  v = static_cast<float>(y) / static_cast<float>(h);
            ColorRGBA c(0.35f + 0.4f * v, 0.55f + 0.35f * v, 0.95f, 1.f);  // sky
            float dx = u - 0.72f, dy = v - 0.72f;
            // The radius is about 0.11 in both u and v, so at 601 x 451 the sun is an ellipse of
            // roughly 66 by 49 pixels.
            if (dx * dx + dy * dy < 0.012f) c = ColorRGBA(1.f, 0.85f, 0.3f, 1.f);  // sun
            // The sines keep the hill's edge between 0.26 and 0.50, above the checks and below the
            // sun.
            float hill = 0.38f + 0.08f * std::sin(u * 9.f) + 0.04f * std::sin(u * 23.f + 1.f);
            if (v < hill) c = ColorRGBA(0.2f + 0.3f * v, 0.55f - 0.2f * u, 0.2f, 1.f);
            if (v < 0.18f)
                c = ((x / 6 + y / 6) % 2) ? ColorRGBA(0.75f, 0.3f, 0.2f, 1.f)
                                          : ColorRGBA(0.95f, 0.9f, 0.8f, 1.f);
            t->SetPixel(x, y, c);
        }
    t->Apply();
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder> [cols rows]\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    // The size counts only when both numbers are given; with one alone, both fall back to 5 x 4.
    const int cols = argc > 3 ? std::atoi(argv[2]) : 5;
    const int rows = argc > 3 ? std::atoi(argv[3]) : 4;

    test::HeadlessWorld hw;
    auto knob = MakeKnobTemplate();
    {
        Canvas c(knob->width() * 4, knob->height() * 4, ColorRGBA::White());
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if ((x / 16 + y / 16) % 2)
                    c.px[static_cast<size_t>(y * c.width + x)] = ColorRGBA(0.8f, 0.8f, 0.8f, 1.f);
        Texture big(knob->width() * 4, knob->height() * 4);
        for (int y = 0; y < big.height(); ++y)
            for (int x = 0; x < big.width(); ++x) {
                // Integer division repeats each template pixel as a 4 x 4 block, so the soft edge
                // shows unsmoothed. Only the alpha is taken from the template; the fixed blue
                // stands out from the checkerboard.
                Color32 k = knob->GetPixel32(x / 4, y / 4);
                big.SetPixel32(x, y, {40, 60, 160, k.a});
            }
        c.Over(big, 0, 0);
        c.Save(out + "/knob.png");
    }

    auto& gen = hw.world().CreateObject("Generator").AddComponent<PuzzleGenerator_Runtime>();
    gen.subElement = knob;
    gen.cols = cols;
    gen.rows = rows;
    gen.seed = 3;
    // The scattered view below takes child 0 of each piece as its shadow, so this must stay on.
    gen.useShadows = true;
    // With the default 5 x 4, a cell is 120.2 x 112.75 pixels.
    auto picture = Landscape(601, 451);  // not a multiple of the cells, on purpose
    PuzzleController* puzzle = gen.CreatePuzzleFromImage(picture);
    if (!puzzle) {
        std::fprintf(stderr, "generation failed: %s\n", gen.failure().c_str());
        return 1;
    }
    const float ppu = static_cast<float>(gen.pixelsPerUnit);
    const int margin = 80;

    // Gives the lower-left canvas pixel of a sprite. The position marks the pivot, a fraction of
    // the sprite's size, so that share is subtracted. World y = 0 lies on the picture's top edge,
    // hence the added height: a pivot 100 pixels below the top lands at 451 - 100 = 351. Rounding
    // comes last, so fractions of the position and the pivot are not rounded separately.
    auto placeOf = [&](Transform& piece, const Sprite& s, Vec2 shift) {
        const Vec3 p = piece.position();
        const float left = p.x * ppu - s.pivot.x * s.rect.width + shift.x;
        const float bottom =
            static_cast<float>(picture->height()) + p.y * ppu - s.pivot.y * s.rect.height + shift.y;
        return std::pair<int, int>(static_cast<int>(std::lround(left)),
                                   static_cast<int>(std::lround(bottom)));
    };

    Canvas assembled(picture->width() + 2 * margin, picture->height() + 2 * margin,
                     ColorRGBA(1.f, 0.f, 1.f, 1.f));
    // Only the piece's own drawable is laid here, not its shadow child, so a shadow cannot darken
    // or hide a seam.
    for (Transform* piece : puzzle->RootTransform().children()) {
        auto* d = piece->sceneObject().GetComponent<SpriteDrawable>();
        auto [x, y] = placeOf(*piece, *d->sprite, {0.f, 0.f});
        assembled.Over(*d->sprite->texture, x + margin, y + margin);
    }
    assembled.Save(out + "/assembled.png");

    Canvas inGame(picture->width() + 2 * margin, picture->height() + 2 * margin,
                  ColorRGBA(0.15f, 0.17f, 0.2f, 1.f));
    // The tint's alpha makes this a 10 % blend: a white picture pixel over the table's red of 0.15
    // gives 0.1 + 0.9 * 0.15 = 0.235.
    inGame.Over(*picture, margin, margin, ColorRGBA(1.f, 1.f, 1.f, 0.1f));
    for (Transform* piece : puzzle->RootTransform().children()) {
        auto* d = piece->sceneObject().GetComponent<SpriteDrawable>();
        auto [x, y] = placeOf(*piece, *d->sprite, {0.f, 0.f});
        inGame.Over(*d->sprite->texture, x + margin, y + margin);
    }
    // The enlarged part is 160 x 120 pixels, starting 60 from the picture's left edge and 200
    // below its top. With a height of 451, it covers canvas rows 331 to 450, inside the picture's
    // 80 to 530.
    const int zoom = 4, zw = 160, zh = 120, zx = margin + 60, zy = margin + picture->height() - 200;
    // The enlargement stands to the right of the full view, both aligned at the bottom. At these
    // sizes that is 761 + 640 columns and 611 rows, with 131 black rows above the enlargement.
    Canvas both(inGame.width + zw * zoom, std::max(inGame.height, zh * zoom), ColorRGBA::Black());
    for (int y = 0; y < inGame.height; ++y)
        for (int x = 0; x < inGame.width; ++x)
            both.px[static_cast<size_t>(y * both.width + x)] =
                inGame.px[static_cast<size_t>(y * inGame.width + x)];
    for (int y = 0; y < zh * zoom; ++y)
        for (int x = 0; x < zw * zoom; ++x)
            both.px[static_cast<size_t>(y * both.width + inGame.width + x)] =
                inGame.px[static_cast<size_t>((zy + y / zoom) * inGame.width + zx + x / zoom)];
    both.Save(out + "/in-game.png");

    const float gap = 45.f;
    Canvas scattered(picture->width() + 2 * margin + static_cast<int>(gap) * cols,
                     picture->height() + 2 * margin + static_cast<int>(gap) * rows,
                     ColorRGBA(0.15f, 0.17f, 0.2f, 1.f));
    // All shadows are laid before any piece; in a single pass, a piece's shadow could fall on a
    // neighbour already drawn.
    for (int pass = 0; pass < 2; ++pass) {
        int index = 0;
        for (Transform* piece : puzzle->RootTransform().children()) {
            // Relies on the root's children standing row by row, cols to a row.
            const int col = index % cols, row = index / cols;
            ++index;
            auto* d = piece->sceneObject().GetComponent<SpriteDrawable>();
            // The margin is already in this shift, unlike in the views above, which add it when
            // drawing. Row 0 is raised most: with 4 rows, by 180 pixels, and row 3 by 45, so the
            // rows spread while staying in order.
            Vec2 shift{
                gap * static_cast<float>(col) + static_cast<float>(margin),
                -gap * static_cast<float>(row) + gap * static_cast<float>(rows) + static_cast<float>(margin)};
            if (pass == 0) {
                // The shadow child, at its local offset under the piece.
                Transform& shadow = *piece->GetChild(0);
                auto* sd = shadow.sceneObject().GetComponent<SpriteDrawable>();
                auto [x, y] = placeOf(shadow, *sd->sprite, shift);
                // The drawable's colour is passed as the tint, so its alpha sets how strongly the
                // shadow darkens the table.
                scattered.Over(*sd->sprite->texture, x, y, sd->color);
            } else {
                auto [x, y] = placeOf(*piece, *d->sprite, shift);
                scattered.Over(*d->sprite->texture, x, y);
            }
        }
    }
    scattered.Save(out + "/scattered.png");
    std::printf("wrote %s/knob.png, assembled.png, scattered.png (%d x %d pieces)\n", out.c_str(), cols,
                rows);
    return 0;
}
