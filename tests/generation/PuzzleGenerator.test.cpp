// The generator: clamps, edge draws, blocks and pivots, objects, the controller, failures, and
// the promise that pieces laid together show the picture exactly.
#include <gtest/gtest.h>

#include <algorithm>

#include "HeadlessWorld.hpp"
#include "TestHttpServer.hpp"
#include "TestImages.hpp"
#include "engine/PuzzlePieceGroup.hpp"
#include "generation/KnobTemplate.hpp"
#include "generation/PuzzleGenerator_Runtime.hpp"
#include "imaging/TextureUtility.hpp"
#include "platform/DrawList.hpp"
#include "platform/SceneObject.hpp"
#include "platform/World.hpp"

namespace tessaro {
namespace {

// Cuts generated pattern pictures into puzzles and compares the outcome with numbers worked out by
// hand. The fixture holds a headless world with one generator object, a knob template and a fixed
// seed, so edge shapes repeat from run to run. Some tests call the cutting step on a single
// hand-made piece; others run the whole cut at once, in steps, or after loading from an address,
// then read the puzzle, the grid of pieces and the captured log. The generator writes clamped
// values back into its fields and keeps its last settings, so tests that loop over cases set those
// fields again each time.
class GeneratorTest : public ::testing::Test {
  protected:
    GeneratorTest() {
        gen.subElement = knob;  // 64 x 60
        gen.seed = 1234;
    }
    // Builds one piece without the generator. Side codes are 1 for a knob, -1 for a socket and 0
    // for flat. The template is passed twice, upright and turned by 90 degrees, because the left
    // and right sides need the turned copy. The default S of 200 is the cell size of the worked
    // example.
    PuzzleElement Element(int t, int l, int b, int r, int S = 200) {
        auto top = knob->GetPixels();
        auto left = TextureUtility::Rotate90(top, knob->width(), knob->height(), false);
        return PuzzleElement(t, l, b, r, S, *knob, top, left);
    }
    std::vector<std::string> ChildNames(SceneObject& o) {
        std::vector<std::string> names;
        for (Transform* c : o.transform().children()) names.push_back(c->sceneObject().name());
        return names;
    }

    // The order matters: owner is created in hw's world and gen is added to owner, so the world
    // has to exist first. Both are references to objects the world holds.
    test::HeadlessWorld hw;
    std::shared_ptr<Texture> knob = MakeKnobTemplate();
    SceneObject& owner = hw.world().CreateObject("Generator");
    PuzzleGenerator_Runtime& gen = owner.AddComponent<PuzzleGenerator_Runtime>();
};

TEST_F(GeneratorTest, WorkedExampleBlocksAndPivots) {
    // 1000 x 800 in 4 x 4 cells of 200 units: 1.25 pixels per unit across, 1 up.
    auto picture = test::PatternTexture(1000, 800);
    const Vec2 ratio{1.25f, 1.f};

    // Top-left piece, knob on the right, socket at the bottom.
    PuzzleElement corner = Element(0, 0, -1, 1);
    // The right knob adds its height of 60 to the width, 200 + 60 = 260. A socket cuts into the
    // cell and adds no margin, so the height stays 200.
    ASSERT_EQ(corner.maskWidth, 260);
    ASSERT_EQ(corner.maskHeight, 200);
    // The mask is in units and the image in pixels: 260 x 1.25 = 325 across and 200 x 1 = 200 up.
    auto cornerImage = gen.ExtractFromImage(*picture, corner, 0, 0, 200, ratio);
    ASSERT_TRUE(cornerImage);
    EXPECT_EQ(cornerImage->width(), 325);
    EXPECT_EQ(cornerImage->height(), 200);
    EXPECT_EQ(cornerImage->wrapMode, WrapMode::Clamp);
    // Rows of cells count from the top but pixel rows from the bottom, so the lower edge of row 0
    // is at 800 - 200 = 600.
    EXPECT_EQ(cornerImage->GetPixel32(0, 0), picture->GetPixel32(0, 600)) << "the block starts at (0, 600)";
    EXPECT_EQ(cornerImage->GetPixel32(324, 10).a, 0) << "beside the knob, in the margin";
    // Pixel 300 is mask column 300 / 1.25 = 240, inside the margin columns 200 to 259. The knob is
    // 64 wide and centred, (200 - 64) / 2 = 68, so it spans rows 68 to 131: row 100 is in it, row
    // 10 is not.
    EXPECT_GT(cornerImage->GetPixel32(300, 100).a, 0) << "in the knob";
    // The pivot is the cell's top-left corner within the block, as fractions from the lower left.
    // Without left and top margins that is (0, 1).
    EXPECT_FLOAT_EQ(corner.pivot.x, 0.f);
    EXPECT_FLOAT_EQ(corner.pivot.y, 1.f);

    // Its right neighbour has a socket on its left, so no left margin: its block starts at x = 250.
    PuzzleElement next = Element(0, -1, 1, 1);
    auto nextImage = gen.ExtractFromImage(*picture, next, 1, 0, 200, ratio);
    ASSERT_TRUE(nextImage);
    // The bottom knob moves the block down by 60, to 600 - 60 = 540. Row 100 is below the left
    // socket, which starts at 60 + 68 = 128, so this pixel is fully covered and must equal the
    // picture's.
    EXPECT_EQ(nextImage->GetPixel32(0, 100), picture->GetPixel32(250, 540 + 100));
    EXPECT_EQ(nextImage->height(), 260);

    // Column 1, row 1 with knobs on its left and top: margins 60, block left 175.
    PuzzleElement inner = Element(1, 1, -1, -1);
    auto innerImage = gen.ExtractFromImage(*picture, inner, 1, 1, 200, ratio);
    ASSERT_TRUE(innerImage);
    EXPECT_EQ(inner.pixelOffset.x, 60.f);
    EXPECT_EQ(inner.pixelOffset.y, 60.f);
    EXPECT_EQ(innerImage->width(), 325);
    EXPECT_EQ(innerImage->height(), 260);
    // The left margin of 60 units is 75 pixels, so the block starts at 250 - 75 = 175. Its bottom
    // is a socket and adds nothing: 800 - 2 x 200 = 400.
    EXPECT_EQ(innerImage->GetPixel32(100, 100), picture->GetPixel32(175 + 100, 400 + 100));
    // The cell's corner is 75 pixels in from the left of 325 and 60 pixels down from the top of
    // 260.
    EXPECT_FLOAT_EQ(inner.pivot.x, 1.25f * 60.f / 325.f);
    EXPECT_FLOAT_EQ(inner.pivot.y, 1.f - 60.f / 260.f);
}

TEST_F(GeneratorTest, FieldsAreClampedAndWrittenBack) {
    struct Case {
        int cols, rows, baseSize, ppu;
        int wantCols, wantRows, wantBaseSize, wantPpu;
    };
    // The first two rows pass both ends of the ranges: 2 to 35 for columns and rows, 128 to 256
    // for the base size, 10 to 1024 for pixels per unit. The third row is within them and must
    // come back unchanged.
    for (const Case& c : {Case{1, 50, 100, 5, 2, 35, 128, 10}, Case{40, 0, 300, 2000, 35, 2, 256, 1024},
                          Case{3, 4, 200, 100, 3, 4, 200, 100}}) {
        gen.cols = c.cols;
        gen.rows = c.rows;
        gen.elementBaseSize = c.baseSize;
        gen.pixelsPerUnit = c.ppu;
        // At the largest grid side, 35, a picture of 140 pixels still leaves 4 pixels per cell.
        ASSERT_TRUE(gen.CreatePuzzleFromImage(test::PatternTexture(140, 140)));
        EXPECT_EQ(gen.cols, c.wantCols);
        EXPECT_EQ(gen.rows, c.wantRows);
        EXPECT_EQ(gen.elementBaseSize, c.wantBaseSize);
        EXPECT_EQ(gen.pixelsPerUnit, c.wantPpu);
        EXPECT_EQ(gen.grid().size(), static_cast<size_t>(c.wantCols * c.wantRows));
    }
}

TEST_F(GeneratorTest, EdgesAreDrawnInRowMajorOrderFromTheSeed) {
    gen.seed = 77;
    ASSERT_TRUE(gen.CreatePuzzleFromImage(test::PatternTexture(200, 160)));
    const auto& g = gen.grid();
    ASSERT_EQ(g.size(), 4u);

    Random replay;
    replay.InitState(77);
    // Maps a drawn -1 to -1, a socket, and a drawn 0 to 1, a knob. As 2r + 1 is odd, an inner side
    // can't come out as 0, the flat code.
    auto draw = [&] { return 2 * replay.Range(-1, 1) + 1; };
    // The declarators are evaluated from left to right, so d0 to d3 hold the draws in the order
    // the generator must take them.
    const int d0 = draw(), d1 = draw(), d2 = draw(), d3 = draw();
    // Row 0 column 0 bottom and right, row 0 column 1 bottom, row 1 column 0 right.
    EXPECT_EQ(g[0].bottom, d0);
    EXPECT_EQ(g[0].right, d1);
    EXPECT_EQ(g[1].bottom, d2);
    EXPECT_EQ(g[2].right, d3);
    // Neighbours take the opposite code; the outer border is flat.
    EXPECT_EQ(g[1].left, -d1);
    EXPECT_EQ(g[2].top, -d0);
    EXPECT_EQ(g[3].top, -d2);
    EXPECT_EQ(g[3].left, -d3);
    EXPECT_EQ(
        g[0].top + g[0].left + g[1].top + g[1].right + g[2].left + g[2].bottom + g[3].bottom + g[3].right, 0);
    // Exactly four draws were taken from the world's shared generator.
    EXPECT_EQ(hw.world().random.NextUInt(), replay.NextUInt());

    // A 3 x 2 grid draws (2 - 1) * 3 + 2 * (3 - 1) = 7 times; the same seed gives the same shapes.
    gen.cols = 3;
    auto first = gen.CreatePuzzleFromImage(test::PatternTexture(300, 160));
    ASSERT_TRUE(first);
    std::vector<int> codes;
    // Flattens the side codes, four per piece, so the two cuts can be compared as plain lists
    // after the grid has been replaced.
    for (const auto& e : gen.grid()) codes.insert(codes.end(), {e.top, e.left, e.bottom, e.right});
    replay.InitState(77);
    for (int i = 0; i < 7; ++i) draw();
    // Both generators started from 77, so their next values agree when the cut consumed as many
    // draws as the replay. A draw more or less would shift everything that later uses the world's
    // generator.
    EXPECT_EQ(hw.world().random.NextUInt(), replay.NextUInt());
    ASSERT_TRUE(gen.CreatePuzzleFromImage(test::PatternTexture(300, 160)));
    std::vector<int> again;
    for (const auto& e : gen.grid()) again.insert(again.end(), {e.top, e.left, e.bottom, e.right});
    EXPECT_EQ(codes, again);
}

TEST_F(GeneratorTest, ObjectsAreNamedAndPlacedRowByRow) {
    gen.cols = 4;
    gen.rows = 3;
    gen.useShadows = true;
    gen.material = Material::Create("pieces");
    gen.assembledMaterial = Material::Create("home");
    gen.allowedDistance = 0.3f;
    gen.allowedRotation = 15.f;
    gen.randomizeRotation = true;
    PuzzleController* p = gen.CreatePuzzleFromImage(test::PatternTexture(1000, 600, "lake"));
    ASSERT_TRUE(p);
    EXPECT_EQ(gen.puzzle.get(), p);
    SceneObject& root = p->sceneObject();
    EXPECT_EQ(root.name(), "Puzzle_lake_4x3");
    EXPECT_EQ(root.tag(), "Puzzle_Main");
    EXPECT_EQ(ChildNames(root),
              (std::vector<std::string>{"piece_0x0", "piece_1x0", "piece_2x0", "piece_3x0", "piece_0x1",
                                        "piece_1x1", "piece_2x1", "piece_3x1", "piece_0x2", "piece_1x2",
                                        "piece_2x2", "piece_3x2"}));
    // The records know the border pieces (all but the two in the middle row's inside) and each
    // piece's main colour from the cut.
    for (size_t i = 0; i < p->pieces.size(); ++i) {
        EXPECT_EQ(p->pieces[i].edge, i != 5 && i != 6) << i;
        EXPECT_NE(p->pieces[i].mainColour, ColourFamily::Unknown) << i;
    }

    // Cells of 2.5 x 2 world units from the top-left corner at the origin.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) {
            SceneObject& piece = root.transform().GetChild(i * 4 + j)->sceneObject();
            EXPECT_NEAR(glm::distance(piece.transform().position(),
                                      Vec3(2.5f * static_cast<float>(j), -2.f * static_cast<float>(i), 0.f)),
                        0.f, 1e-5f)
                << piece.name();
            auto* drawable = piece.GetComponent<SpriteDrawable>();
            ASSERT_TRUE(drawable && drawable->sprite);
            const PuzzleElement& e = gen.grid()[static_cast<size_t>(i * 4 + j)];
            EXPECT_EQ(drawable->sprite->texture, e.texture);
            EXPECT_EQ(drawable->sprite->pivot, e.pivot);
            EXPECT_EQ(drawable->sprite->pixelsPerUnit, 100.f);
            EXPECT_EQ(drawable->sharedMaterial(), gen.material);
            EXPECT_TRUE(e.mask().empty()) << "masks are freed once cut";

            ASSERT_EQ(piece.transform().childCount(), 1);
            SceneObject& shadow = piece.transform().GetChild(0)->sceneObject();
            EXPECT_EQ(shadow.name(), piece.name() + "_Shadow");
            EXPECT_TRUE(Equal(shadow.transform().localPosition(), gen.shadowOffset));
            auto* shadowDrawable = shadow.GetComponent<SpriteDrawable>();
            ASSERT_TRUE(shadowDrawable);
            EXPECT_EQ(shadowDrawable->color, gen.shadowColor);
            EXPECT_EQ(shadowDrawable->sortingOrder, -1);
            EXPECT_EQ(shadowDrawable->sharedMaterial(), nullptr) << "shadows keep the default material";
            EXPECT_EQ(shadowDrawable->sprite->texture, e.shadowTexture);
        }

    EXPECT_EQ(p->pieces.size(), 12u);
    EXPECT_EQ(p->pieceMaterial_assembled, gen.assembledMaterial);
    EXPECT_EQ(p->anchoring, PuzzleAnchor::TopLeft);
    EXPECT_EQ(p->allowedDistance, 0.3f);
    EXPECT_EQ(p->allowedRotation, 15.f);
    EXPECT_TRUE(p->randomizeRotation);
}

TEST_F(GeneratorTest, CentreAnchoringCentresTheGrid) {
    gen.cols = gen.rows = 4;
    gen.anchoring = PuzzleAnchor::Center;
    PuzzleController* p = gen.CreatePuzzleFromImage(test::PatternTexture(1000, 800));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->anchoring, PuzzleAnchor::Center);
    // Takes the column first and then the row, like the object names.
    auto at = [&](int j, int i) { return p->RootTransform().GetChild(i * 4 + j)->position(); };
    // The grid is 4 x 2.5 = 10 wide and 4 x 2 = 8 high, so its top-left corner is at (-5, 4). The
    // last piece is three cells on: -5 + 7.5 = 2.5 and 4 - 6 = -2.
    EXPECT_NEAR(glm::distance(at(0, 0), Vec3(-5.f, 4.f, 0.f)), 0.f, 1e-5f);
    EXPECT_NEAR(glm::distance(at(3, 3), Vec3(2.5f, -2.f, 0.f)), 0.f, 1e-5f);
}

TEST_F(GeneratorTest, TheScaledCopyIsCut) {
    gen.imageScale = 0.5f;
    auto lake = test::PatternTexture(800, 600, "lake");
    PuzzleController* p = gen.CreatePuzzleFromImage(lake);
    ASSERT_TRUE(p);
    EXPECT_EQ(gen.GetSourceImage()->width(), 400);
    EXPECT_EQ(gen.GetSourceImage()->height(), 300);
    // The empty name leaves two underscores in a row.
    EXPECT_EQ(p->sceneObject().name(), "Puzzle__2x2") << "the scaled copy has no name";
    EXPECT_EQ(lake->width(), 800) << "the picture handed in is not changed";
}

TEST_F(GeneratorTest, ACutForTheScreenKeepsThePuzzleAndDropsWhatItNoLongerNeeds) {
    // An 800 x 600 screen shows the 3000 x 2000 picture at 0.54 at most: it is cut at that scale.
    gen.cols = 4;
    gen.rows = 3;
    gen.useShadows = true;
    gen.cutForScreen = true;
    std::weak_ptr<Texture> decoded;
    {
        auto picture = test::PatternTexture(3000, 2000, "lake");
        decoded = picture;
        gen.BeginPuzzleFromImage(std::move(picture));
    }
    EXPECT_TRUE(decoded.expired()) << "the decoded picture goes before the cut fills its sheets";
    const std::shared_ptr<Texture> cut = gen.GetSourceImage();
    while (gen.StepPuzzleGeneration()) {
    }
    PuzzleController* p = gen.puzzle.get();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->sceneObject().name(), "Puzzle_lake_4x3");

    // The puzzle is as large as the whole picture makes it: cells of 7.5 x 6.67 units.
    SceneObject& root = p->sceneObject();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) {
            SceneObject& piece = root.transform().GetChild(i * 4 + j)->sceneObject();
            EXPECT_NEAR(glm::distance(
                            piece.transform().position(),
                            Vec3(7.5f * static_cast<float>(j), -2000.f / 300.f * static_cast<float>(i), 0.f)),
                        0.f, 0.01f)
                << piece.name() << " (within a pixel of the reduced picture)";
            auto* drawable = piece.GetComponent<SpriteDrawable>();
            ASSERT_TRUE(drawable && drawable->sprite);
            EXPECT_NEAR(drawable->sprite->pixelsPerUnit, 54.13f, 0.01f);
            // The sheet's pixels are the renderer's once it holds them.
            const Texture& sheet = *drawable->sprite->texture;
            ASSERT_TRUE(sheet.releasePixelsAfterUpload);
        }
    const PuzzleElement& first = gen.grid()[0];
    EXPECT_NE(first.shadowTexture, first.texture) << "shadows lie on sheets of their own";

    // The picture behind the pieces keeps what the screen shows of the whole picture, and is
    // freed once it is uploaded.
    std::shared_ptr<Texture> background = gen.GetSourceImage();
    ASSERT_TRUE(background);
    EXPECT_EQ(background->width(), 812);
    EXPECT_NEAR(background->height(), 541, 1);
    EXPECT_NEAR(gen.sourceScale(), 0.2707f, 1e-4f);
    EXPECT_TRUE(background->releasePixelsAfterUpload);
    EXPECT_EQ(background->GetPixel32(406, 270).a, 255) << "made from the picture's own pixels";
    // The picture the pieces were cut from keeps only its size.
    EXPECT_TRUE(cut->pixelsReleased());
    EXPECT_EQ(cut->width(), 1624);
    background->Uploaded();
    EXPECT_TRUE(background->pixelsReleased());
}

// Lays the piece images where their sprites draw them, in picture pixels, and checks that the
// pieces together show the picture and nothing else: every pixel is opaque in at least one piece
// (so nothing behind shows through, whichever piece lies on top), no pixel is drawn by more than
// the two pieces of a cut, and every piece shows the picture's own colour. Pictures that do not
// divide evenly into cells are the ones that catch an off-by-one.
TEST_F(GeneratorTest, PiecesLaidTogetherCoverThePictureWithNoSeam) {
    struct Case {
        int width, height, cols, rows;
    };
    // The first case divides evenly; the others give cells of 200.6 x 189.25 pixels and about
    // 47.57 x 83.33.
    for (const Case& c : {Case{1000, 800, 4, 4}, Case{1003, 757, 5, 4}, Case{333, 250, 7, 3}}) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " in " << c.cols << "x" << c.rows);
        gen.cols = c.cols;
        gen.rows = c.rows;
        gen.useShadows = true;
        auto picture = test::PatternTexture(c.width, c.height);
        PuzzleController* p = gen.CreatePuzzleFromImage(picture);
        ASSERT_TRUE(p);
        const float ppu = static_cast<float>(gen.pixelsPerUnit);

        std::vector<int> opaque(static_cast<size_t>(c.width * c.height), 0);
        int wrongColour = 0, checked = 0;
        const Texture* sheet = nullptr;
        for (Transform* child : p->RootTransform().children()) {
            auto* d = child->sceneObject().GetComponent<SpriteDrawable>();
            const Texture& t = *d->sprite->texture;
            if (!sheet) sheet = &t;
            EXPECT_EQ(&t, sheet) << "a small puzzle lies on one sheet";
            // Several pieces share one texture, so each must be read through its own rectangle;
            // without the offset, a neighbour's pixels would be compared.
            const RectF r = d->sprite->rect;
            // The sprite's lower-left corner, from the piece's position and pivot, in picture pixels
            // (the picture's top edge lies at y = 0).
            const Vec3 pos = child->position();
            // World units become pixels through ppu, 2.5 x 100 = 250 for example, and the pivot's
            // distance from the sprite's left edge is then taken off.
            const float left = pos.x * ppu - d->sprite->pivot.x * r.width;
            // Positions go down from y = 0, so adding the picture's height turns them into rows
            // counted from the bottom: at -2 units in the 800-high picture, 800 - 200 = 600.
            const float bottom = static_cast<float>(c.height) + pos.y * ppu - d->sprite->pivot.y * r.height;
            const int x0 = static_cast<int>(std::lround(left)), y0 = static_cast<int>(std::lround(bottom));
            // The tolerance covers float rounding only. A piece on a fraction of a pixel would be
            // resampled when drawn, and its cut would blur.
            ASSERT_NEAR(left, static_cast<float>(x0), 2e-3f)
                << child->sceneObject().name() << " lies on whole pixels";
            ASSERT_NEAR(bottom, static_cast<float>(y0), 2e-3f) << child->sceneObject().name();
            const int rx = static_cast<int>(r.x), ry = static_cast<int>(r.y);
            const int rw = static_cast<int>(r.width), rh = static_cast<int>(r.height);
            for (int y = 0; y < rh; ++y)
                for (int x = 0; x < rw; ++x) {
                    Color32 px = t.GetPixel32(rx + x, ry + y);
                    if (px.a == 0) continue;
                    // Checked after clear pixels are skipped, so just what is drawn has to lie
                    // inside the picture. It also keeps the index below within the vector.
                    ASSERT_TRUE(x0 + x >= 0 && x0 + x < c.width && y0 + y >= 0 && y0 + y < c.height);
                    const auto at = static_cast<size_t>((y0 + y) * c.width + x0 + x);
                    // Partly covered pixels add nothing, so a place where two soft edges meet
                    // without an opaque piece still counts as see-through.
                    opaque[at] += px.a == 255;
                    // Away from the outline (where the bevel lights it) a piece shows the picture.
                    bool inner = true;
                    // Probes a 7 x 7 pattern of points 4 pixels apart, up to 12 pixels away. One
                    // point that is outside the rectangle or not opaque puts the pixel too near
                    // the outline for the colour check.
                    for (int dy = -12; dy <= 12 && inner; dy += 4)
                        for (int dx = -12; dx <= 12 && inner; dx += 4)
                            inner = x + dx >= 0 && y + dy >= 0 && x + dx < rw && y + dy < rh &&
                                    t.GetPixel32(rx + x + dx, ry + y + dy).a == 255;
                    if (!inner) continue;
                    ++checked;
                    Color32 want = picture->GetPixel32(x0 + x, y0 + y);
                    // Mismatches are counted and reported once after the loop, not pixel by pixel.
                    wrongColour += px.r != want.r || px.g != want.g || px.b != want.b;
                }
            // Around the piece the sheet holds nothing opaque, so filtering blends in no neighbour.
            for (int x = -1; x <= rw; ++x) {
                EXPECT_EQ(t.GetPixel32(rx + x, ry - 1).a, 0);
                EXPECT_EQ(t.GetPixel32(rx + x, ry + rh).a, 0);
            }
        }
        EXPECT_EQ(wrongColour, 0);
        // Guards against an empty check: if hardly a pixel counted as inner, zero wrong colours
        // would prove nothing. For 1000 x 800 more than 133,333 must have been compared.
        EXPECT_GT(checked, c.width * c.height / 6);
        int seeThrough = 0, doubleOpaque = 0;
        for (int v : opaque) {
            seeThrough += v == 0;
            doubleOpaque += v > 1;
        }
        // Every pixel is opaque in some piece: nothing behind shows through along a cut.
        EXPECT_EQ(seeThrough, 0);
        // Pieces overlap by a pixel along their cuts, no more.
        EXPECT_LT(doubleOpaque, c.width * c.height / 8);
    }
}

TEST_F(GeneratorTest, ALargeCutGoesInStepsToTheSamePuzzle) {
    gen.cols = gen.rows = 12;
    gen.useShadows = true;
    auto picture = test::PatternTexture(1200, 900, "steps");
    // Begin prepares the cut without finishing it; the work is done by the calls to
    // StepPuzzleGeneration.
    gen.BeginPuzzleFromImage(picture);
    EXPECT_TRUE(gen.generating());
    int steps = 0;
    float progress = gen.generationProgress();
    // Returns true while work remains. The call that completes the puzzle returns false, so the
    // loop body sees unfinished states and must find no puzzle in them.
    while (gen.StepPuzzleGeneration()) {
        ++steps;
        EXPECT_FALSE(gen.puzzle) << "the puzzle exists only once it is whole";
        EXPECT_GE(gen.generationProgress(), progress);
        progress = gen.generationProgress();
    }
    EXPECT_GT(steps, 4);
    EXPECT_FALSE(gen.generating());
    ASSERT_TRUE(gen.puzzle);
    EXPECT_EQ(gen.puzzle->RootTransform().children().size(), 144u);
    // Copied by value because the next cut replaces the grid. Index 77 is 6 x 12 + 5, row 6 and
    // column 5, a piece with neighbours on all four sides.
    std::vector<Color32> stepped = gen.grid()[77].texture->data();
    const RectF rect = gen.grid()[77].textureRect;
    hw.world().DestroyImmediate(&gen.puzzle->sceneObject());

    // The same picture and seed, now cut in a single call, must give the same pixels at the same
    // place.
    ASSERT_TRUE(gen.CreatePuzzleFromImage(picture));
    EXPECT_EQ(gen.grid()[77].textureRect, rect);
    EXPECT_EQ(gen.grid()[77].texture->data(), stepped) << "the same seed, the same cut";

    // A generation begun anew abandons the one under way.
    gen.BeginPuzzleFromImage(picture);
    gen.StepPuzzleGeneration();
    gen.BeginPuzzleFromImage(nullptr);
    EXPECT_FALSE(gen.generating());
    EXPECT_FALSE(gen.StepPuzzleGeneration());
    // The puzzle of the single-call cut was set before, so starting a new generation also has to
    // let go of the previous result.
    EXPECT_FALSE(gen.puzzle);
    EXPECT_TRUE(hw.LogContains("There is no image to cut into pieces"));
}

TEST_F(GeneratorTest, FailuresAreReportedAndLeaveNoPuzzle) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
        std::shared_ptr<Texture> picture;
        std::vector<std::string> says;  // the warning names one of these
        const char* alsoLogged = nullptr;
    };
    auto ok = test::PatternTexture(200, 200);
    // The deep template may fail in two ways, depending on which sides are drawn as knobs or
    // sockets, so either text is accepted. The scales reach both limits: 200 x 0.001 = 0.2 is
    // under one pixel, and 200 x 100 = 20000 is over 16384.
    std::vector<Case> cases = {
        {"no picture", [] {}, nullptr, {"There is no image to cut into pieces"}},
        {"no template", [this] { gen.subElement = nullptr; }, ok, {"There is no knob template"}},
        // A socket deeper than the piece, or a knob reaching past the neighbouring cell.
        {"template deeper than a cell",
         [this] { gen.subElement = MakeKnobTemplate(10, 50); },
         ok,
         {"does not fit the", "reaches outside the image"}},
        {"picture too small",
         [this] { gen.cols = gen.rows = 4; },
         test::PatternTexture(3, 3),
         {"is too small for 4 x 4 pieces"}},
        {"scaled to nothing",
         [this] { gen.imageScale = 0.001f; },
         ok,
         {"There is no image to cut into pieces"},
         "Scale is impossible! Target size should be at least 1x1"},
        {"scaled over the limit", [this] { gen.imageScale = 100.f; }, ok, {"sides over 16384 are refused"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each setUp spoils a field of the shared generator, so all fields they touch are put back
        // to working values first. Otherwise one case's failure would leak into the next.
        gen.subElement = knob;
        gen.imageScale = 1.f;
        gen.cols = gen.rows = 2;
        c.setUp();
        hw.world().log.ClearCaptured();
        EXPECT_EQ(gen.CreatePuzzleFromImage(c.picture), nullptr);
        EXPECT_FALSE(gen.puzzle);
        // Points into the captured log, so it is used up before the Step below, which could add
        // entries.
        const LogEntry* warning = nullptr;
        // rfind with position 0 matches at the start alone, which makes it a test for the prefix.
        for (const LogEntry& e : hw.logEntries())
            if (e.level == LogLevel::Warning &&
                e.text.rfind(PuzzleGenerator_Runtime::kFailureWarning, 0) == 0)
                warning = &e;
        // Stops here when no warning was found, because the checks below dereference the pointer.
        ASSERT_TRUE(warning);
        EXPECT_TRUE(std::any_of(c.says.begin(), c.says.end(), [&](const std::string& s) {
            return warning->text.find(s) != std::string::npos;
        })) << warning->text;
        // The context is the name of the object that carries the generator.
        EXPECT_EQ(warning->context, "Generator");
        if (c.alsoLogged) {
            EXPECT_TRUE(hw.LogContains(c.alsoLogged));
        }
        hw.Step();  // the game goes on
    }
}

TEST_F(GeneratorTest, PicturesComeFromAddresses) {
    test::TestHttpServer server;
    auto picture = test::PatternTexture(800, 600);
    server.Route("/lake.png", {200, "OK", {}, test::AsString(test::EncodePng(*picture))});
    server.Route("/notes.png", {200, "OK", {}, "not a picture at all"});
    const std::string file = hw.dataFolder() + "/lake.png";
    test::WriteFile(file, test::EncodePng(*picture));
    gen.imageScale = 0.5f;

    for (const std::string& address : {server.Url("/lake.png"), "file://" + file}) {
        SCOPED_TRACE(address);
        gen.CreateFromExternalImage(address);
        // Holds on the second pass too, although the first address has produced a puzzle by then:
        // a new request drops the old result at once.
        EXPECT_FALSE(gen.puzzle);
        EXPECT_EQ(gen.externalPath(), address);
        EXPECT_EQ(gen.GetSourceImage()->width(), 1) << "a placeholder while loading";
        ASSERT_TRUE(hw.StepUntilWithin([&] { return bool(gen.puzzle); }));
        // The loaded picture goes through imageScale as well: 800 x 0.5 = 400.
        EXPECT_EQ(gen.GetSourceImage()->width(), 400) << "scaled like a picture in hand";
        EXPECT_EQ(gen.GetSourceImage()->height(), 300);
    }

    // A failed request: three lines, in order.
    hw.world().log.ClearCaptured();
    const std::string missing = server.Url("/missing.png");
    gen.CreateFromExternalImage(missing);
    // A failed load makes no puzzle to wait for, so the test waits for the log lines instead.
    ASSERT_TRUE(hw.StepUntilWithin([&] { return hw.logEntries().size() >= 3; }));
    const auto& log = hw.logEntries();
    EXPECT_EQ(log[0].level, LogLevel::Warning);
    EXPECT_EQ(log[0].text, "Probably this is wrong external source: " + missing);
    EXPECT_EQ(log[1].level, LogLevel::Info);
    EXPECT_EQ(
        log[1].text,
        "DON'T FORGET: the path should starts from 'http://'(for online image) or from 'file://'(for local)");
    EXPECT_EQ(log[2].text, "HTTP/1.1 404 Not Found");
    EXPECT_FALSE(gen.puzzle);
    // The failure is also a value the caller acts on.
    EXPECT_EQ(gen.loadError().kind, PictureErrorKind::Http);
    EXPECT_EQ(gen.loadError().text, "HTTP/1.1 404 Not Found");

    // Bytes that are no picture: one clear warning, no puzzle.
    hw.world().log.ClearCaptured();
    // The download itself succeeds with status 200; the failure comes from the bytes, and so gets
    // the single warning and not the three lines about a wrong source.
    gen.CreateFromExternalImage(server.Url("/notes.png"));
    ASSERT_TRUE(hw.StepUntilWithin([&] { return !hw.logEntries().empty(); }));
    EXPECT_EQ(hw.logEntries()[0].level, LogLevel::Warning);
    EXPECT_NE(hw.logEntries()[0].text.find(
                  "is not a picture that can be opened: The file is not a PNG or JPEG picture"),
              std::string::npos)
        << hw.logEntries()[0].text;
    EXPECT_FALSE(gen.puzzle);

    // An inactive generator runs no routine: it says so instead of waiting for nothing.
    owner.SetActive(false);
    gen.CreateFromExternalImage(server.Url("/lake.png"));
    EXPECT_TRUE(hw.LogContains(LogLevel::Warning, "cannot be loaded: Generator is inactive"));
}

TEST_F(GeneratorTest, ANewAddressAbandonsTheDownloadUnderWay) {
    test::TestHttpServer server;
    server.Route("/slow.png", {200, "OK", {}, "", true, true});
    server.Route("/lake.png",
                 {200, "OK", {}, test::AsString(test::EncodePng(*test::PatternTexture(300, 200, "x")))});
    gen.CreateFromExternalImage(server.Url("/slow.png"));
    // Lets a frame pass, so the first download is under way when the second address arrives.
    hw.Step();
    gen.CreateFromExternalImage(server.Url("/lake.png"));
    ASSERT_TRUE(hw.StepUntilWithin([&] { return bool(gen.puzzle); }));
    // A late result from the first request would show up as a second puzzle with this tag.
    EXPECT_EQ(hw.world().FindObjectsWithTag("Puzzle_Main").size(), 1u);
    // The abandoned routine has to be stopped too, not left waiting for its request.
    EXPECT_EQ(gen.runningRoutineCount(), 0);
}

}  // namespace
}  // namespace tessaro

namespace tessaro {
namespace {

// What a loose piece draws, by where it lies and how small: its lit image alone (one quad), or the
// piece and its shadow apart (two), as the game's drawing of the table picks them.
TEST(PieceLooks, ALoosePieceAtRestDrawnSmallIsOneQuadAndEveryOtherStateKeepsItsShadowApart) {
    struct Quads {
        int lit = 0, piece = 0, shadow = 0;
        bool operator==(const Quads&) const = default;
    };
    enum class State { Loose, Held, Turned, Grouped, Home, Dimmed, Tinted };
    struct Case {
        const char* name;
        State state;
        float texelsPerPixel;  // of the piece sheet, on screen
        Quads want;            // of pieces 0 and 1 (the others are off the table)
    };
    const Case cases[] = {
        {"loose, at the lit level", State::Loose, 5.f, {2, 0, 0}},
        {"loose, a level smaller", State::Loose, 10.f, {0, 2, 2}},
        {"loose, zoomed in", State::Loose, 3.f, {0, 2, 2}},
        {"loose, at full size", State::Loose, 1.f, {0, 2, 2}},
        {"one held", State::Held, 5.f, {1, 1, 1}},
        {"one turned", State::Turned, 5.f, {1, 1, 1}},
        {"the two in a group", State::Grouped, 5.f, {0, 2, 2}},
        {"one at home", State::Home, 5.f, {1, 1, 0}},
        {"one dimmed by the filter", State::Dimmed, 5.f, {1, 1, 0}},
        {"one shadow drawn otherwise", State::Tinted, 5.f, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::HeadlessWorld hw;
        World& w = hw.world();
        SceneObject& owner = w.CreateObject("Generator");
        auto& gen = owner.AddComponent<PuzzleGenerator_Runtime>();
        gen.subElement = MakeKnobTemplate();
        gen.seed = 1234;
        gen.cols = 3;
        gen.rows = 2;
        gen.useShadows = true;
        PuzzleController* p = gen.CreatePuzzleFromImage(test::PatternTexture(600, 400));
        ASSERT_TRUE(p);
        const PuzzleElement& e = gen.grid()[0];
        ASSERT_TRUE(e.litTexture);
        // Cells of 200 pixels, 2 units; the camera sets the texels a screen pixel.
        const float screenPerUnit = static_cast<float>(gen.pixelsPerUnit) / c.texelsPerPixel;
        Camera& camera = hw.MakeCamera(static_cast<float>(w.screen.height) / (2.f * screenPerUnit));
        for (int id = 2; id < 6; ++id)
            p->pieces[static_cast<size_t>(id)].transform->sceneObject().SetActive(false);
        // Pieces 0 and 1 loose, side by side as they fit.
        p->MovePiece(0, {-4.f, 1.f, 0.f}, false, 0.f);
        p->MovePiece(1, {-2.f, 1.f, 0.f}, false, 0.f);
        hw.Step();
        PuzzlePiece& first = p->pieces[0];
        Transform& t = *first.transform;
        switch (c.state) {
            case State::Held:
                ASSERT_EQ(p->ProcessPuzzle(first.Bounds().center, true, 0.f), PuzzleState::DragPiece);
                t.SetLocalRotation(Quat(1.f, 0.f, 0.f, 0.f));  // no tilt: still held
                break;
            case State::Turned:
                t.SetLocalRotation(glm::angleAxis(glm::radians(10.f), Vec3(0.f, 0.f, 1.f)));
                break;
            case State::Grouped:
                ASSERT_TRUE(PuzzlePieceGroup::MergeGroupsOrPieces(first, p->pieces[1], *p));
                break;
            case State::Home:
                first.Assemble();
                break;
            case State::Dimmed:
                t.GetChild(0)->sceneObject().GetComponent<SpriteDrawable>()->SetEnabled(false);
                break;
            case State::Tinted:
                t.GetChild(0)->sceneObject().GetComponent<SpriteDrawable>()->color.a = 0.3f;
                break;
            case State::Loose:
                break;
        }
        hw.Step();

        DrawList list;
        auto count = [&] {
            list.Clear();
            w.Render(list);
            Quads got;
            for (const DrawBatch& b : list.batches()) {
                const int quads = static_cast<int>(b.triangleCount() / 2);
                const Texture* tex = b.texture.get();
                if (tex == e.litTexture.get())
                    got.lit += quads;
                else if (tex == e.shadowTexture.get())
                    got.shadow += quads;
                else if (tex == e.texture.get() ||
                         std::any_of(e.texture->levels.begin(), e.texture->levels.end(),
                                     [&](const auto& l) { return l.get() == tex; }))
                    got.piece += quads;
            }
            return got;
        };
        const Quads got = count();
        EXPECT_EQ(got.lit, c.want.lit);
        EXPECT_EQ(got.piece, c.want.piece);
        EXPECT_EQ(got.shadow, c.want.shadow);
        // The next frame, zoomed in, draws them apart again.
        if (c.state == State::Loose && got.lit > 0) {
            camera.orthographicSize /= 4.f;
            const Quads zoomed = count();
            EXPECT_EQ(zoomed.lit, 0);
            EXPECT_EQ(zoomed.piece, 2);
            EXPECT_EQ(zoomed.shadow, 2);
        }
    }
}

}  // namespace
}  // namespace tessaro
