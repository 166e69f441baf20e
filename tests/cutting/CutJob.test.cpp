// The cut on its own: shapes from the seed, the pieces laid together, steps, sheets, the looks.
#include "cutting/CutJob.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "generation/KnobTemplate.hpp"
#include "platform/Random.hpp"

namespace tessaro::cutting {
namespace {

// Cuts small generated pictures and checks the result pixel by pixel: the outlines, the sheets the
// pieces are packed on, the light, the shadows and the refusals. Request() fills in a complete
// order, a test changes single fields, and only then is a CutJob built from it and run, whole or
// step by step. The picture's colours change from each pixel to the next, so a piece shifted by a
// single pixel shows up as wrong colours. Picture and sheet rows count from the bottom, while
// piece rows count from the top.
std::shared_ptr<Texture> Pattern(int width, int height) {
    auto t = Texture::Create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            t->SetPixel32(x, y,
                          {static_cast<std::uint8_t>(x * 7 + y), static_cast<std::uint8_t>(y * 5 + x * 3),
                           static_cast<std::uint8_t>(x ^ y), 255});
    return t;
}

// Fields not set here keep the defaults of CutRequest. The fixed seed makes the shapes the same on
// each run; a test that needs other shapes passes its own.
CutRequest Request(int width, int height, int cols, int rows, int seed = 5) {
    CutRequest r;
    r.picture = Pattern(width, height);
    r.knob = MakeKnobTemplate();
    r.cols = cols;
    r.rows = rows;
    r.seed = seed;
    return r;
}

// Every piece's pixels put back at their place in the picture.
struct Laid {
    // One counter per picture pixel, row by row from the bottom: opaque counts the pieces that
    // cover it with alpha 255, drawn those that touch it with any alpha above 0.
    std::vector<int> opaque, drawn;
    int wrongColour = 0;
};
// Walks each piece's rectangle on its sheet and moves every visible pixel by pictureLeft and
// pictureBottom back into the picture. It needs a request whose picture is set and a job that has
// succeeded.
Laid LayTogether(const CutRequest& request, const CutResult& result) {
    const Texture& picture = *request.picture;
    Laid laid;
    laid.opaque.assign(static_cast<size_t>(picture.width() * picture.height()), 0);
    laid.drawn = laid.opaque;
    for (const CutPiece& p : result.pieces) {
        const Texture& sheet = *result.sheets[static_cast<size_t>(p.sheet)];
        for (int y = 0; y < p.rect.height; ++y)
            for (int x = 0; x < p.rect.width; ++x) {
                const Color32 px = sheet.GetPixel32(p.rect.x + x, p.rect.y + y);
                // Transparent pixels are passed over before the bounds check, since a piece's
                // rectangle has an empty rim that may reach beyond the picture.
                if (px.a == 0) continue;
                const int X = p.pictureLeft + x, Y = p.pictureBottom + y;
                EXPECT_TRUE(X >= 0 && Y >= 0 && X < picture.width() && Y < picture.height());
                const auto at = static_cast<size_t>(Y * picture.width() + X);
                laid.opaque[at] += px.a == 255;
                ++laid.drawn[at];
                const Color32 want = picture.GetPixel32(X, Y);
                // Alpha is left out of the comparison, so half-transparent edge pixels must also
                // carry the plain picture colour, not one blended with a background.
                laid.wrongColour += px.r != want.r || px.g != want.g || px.b != want.b;
            }
    }
    return laid;
}

TEST(CutJob, PiecesLaidTogetherShowEveryPixelOnceOpaqueWithTheRightColour) {
    struct Case {
        int width, height, cols, rows;
    };
    // Cells of whole and of fractional pixels, pieces smaller and larger than their mask units.
    for (const Case& c :
         {Case{1000, 800, 4, 4}, Case{1003, 757, 5, 4}, Case{333, 250, 7, 3}, Case{2400, 1800, 2, 2}}) {
        // The cells are 250 x 200 pixels in the first case, 200.6 x 189.25 in the second, about
        // 47.6 x 83.3 in the third and 1200 x 900 in the last.
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " in " << c.cols << "x" << c.rows);
        CutRequest request = Request(c.width, c.height, c.cols, c.rows);
        request.bevel = false;  // the bevel lights the outline
        CutJob job(request);
        ASSERT_TRUE(job.Run()) << job.failure();
        const CutResult& result = job.result();
        const Laid laid = LayTogether(request, result);
        EXPECT_EQ(laid.wrongColour, 0);
        int seeThrough = 0, crowded = 0, translucentOnly = 0;
        for (size_t i = 0; i < laid.opaque.size(); ++i) {
            seeThrough += laid.opaque[i] == 0;
            // Up to four pieces may draw the same pixel, as around a corner where four cells meet.
            crowded += laid.drawn[i] > 4;
            translucentOnly += laid.drawn[i] > 0 && laid.opaque[i] == 0;
        }
        EXPECT_EQ(seeThrough, 0) << "every pixel is opaque in some piece";
        EXPECT_EQ(crowded, 0);
        // Every piece's rectangle has a transparent rim, and so has the sheet around it.
        for (const CutPiece& p : result.pieces) {
            const Texture& sheet = *result.sheets[static_cast<size_t>(p.sheet)];
            // Columns 0 and width - 1 are the rim itself, -1 and width the pixels just outside.
            // With both empty, a sampler that blends neighbouring texels at the edge picks up
            // nothing from the next image.
            for (int x = -1; x <= p.rect.width; ++x)
                for (int y : {-1, 0, p.rect.height - 1, p.rect.height})
                    ASSERT_EQ(sheet.GetPixel32(p.rect.x + x, p.rect.y + y).a, 0);
            for (int y = -1; y <= p.rect.height; ++y)
                for (int x : {-1, 0, p.rect.width - 1, p.rect.width})
                    ASSERT_EQ(sheet.GetPixel32(p.rect.x + x, p.rect.y + y).a, 0);
        }
        // A piece alone shows no line across a socket's mouth: the middle of the cell's edge
        // there, and the pixel beyond it, lie in the hole.
        int lines = 0;
        const double cw = static_cast<double>(c.width) / c.cols, ch = static_cast<double>(c.height) / c.rows;
        for (const CutPiece& p : result.pieces) {
            const Texture& sheet = *result.sheets[static_cast<size_t>(p.sheet)];
            auto alphaAt = [&](int X, int Y) {  // picture pixel, rows from the bottom
                return sheet.GetPixel32(p.rect.x + X - p.pictureLeft, p.rect.y + Y - p.pictureBottom).a;
            };
            const int midX = static_cast<int>((p.column + 0.5) * cw);
            // Piece rows count down from the top and picture rows up from the bottom, hence the
            // flip: with a height of 800 and cells of 200, row 0 has its middle at 800 - 1 - 100 =
            // 699.
            const int midY = c.height - 1 - static_cast<int>((p.row + 0.5) * ch);
            // Rounding the shared border the same way for both neighbours leaves neither gap nor
            // overlap. At a width of 1003 in 5 columns, the border at 200.6 rounds to 201: column
            // 0 ends at pixel 200 and column 1 starts at 201.
            const int left = static_cast<int>(std::lround(p.column * cw)),
                      right = static_cast<int>(std::lround((p.column + 1) * cw)) - 1;
            // For a height of 800 in 4 rows, row 0 covers pixel rows 799 down to 600, and row 1
            // begins at 599.
            const int top = c.height - static_cast<int>(std::lround(p.row * ch)) - 1,
                      bottom = c.height - static_cast<int>(std::lround((p.row + 1) * ch));
            // A side of -1 is a socket, 1 a knob and 0 the border of the picture. Alpha up to 32
            // is let through as a faint edge; each side adds at most one to the count.
            if (p.left == -1) lines += alphaAt(left, midY) > 32 || alphaAt(left - 1, midY) > 32;
            if (p.right == -1) lines += alphaAt(right, midY) > 32 || alphaAt(right + 1, midY) > 32;
            if (p.top == -1) lines += alphaAt(midX, top) > 32 || alphaAt(midX, top + 1) > 32;
            if (p.bottom == -1) lines += alphaAt(midX, bottom) > 32 || alphaAt(midX, bottom - 1) > 32;
        }
        EXPECT_EQ(lines, 0);
    }
}

TEST(CutJob, TheSeedGivesTheShapesAndTheSameSeedTheSameShapes) {
    CutJob job(Request(600, 400, 4, 3, 77));
    ASSERT_TRUE(job.Run());
    const CutResult& r = job.result();
    ASSERT_EQ(r.pieces.size(), 12u);
    Random replay;
    replay.InitState(77);
    // Turns a drawn -1 into -1 and a drawn 0 into 1, so that an inner side is either a socket or a
    // knob.
    auto draw = [&] { return 2 * replay.Range(-1, 1) + 1; };
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) {
            const CutPiece& p = r.pieces[static_cast<size_t>(i * 4 + j)];
            // A side shared by two pieces has opposite signs, so a knob always faces a socket. The
            // upper and left neighbours come earlier in the list, and only the bottom and right
            // sides are drawn.
            EXPECT_EQ(p.top, i == 0 ? 0 : -r.pieces[static_cast<size_t>((i - 1) * 4 + j)].bottom);
            EXPECT_EQ(p.left, j == 0 ? 0 : -r.pieces[static_cast<size_t>(i * 4 + j - 1)].right);
            // The replay must draw in the cutter's order: piece by piece along each row, bottom
            // before right. A border side takes no number; drawing one there would shift all the
            // sides after it.
            EXPECT_EQ(p.bottom, i == 2 ? 0 : draw());
            EXPECT_EQ(p.right, j == 3 ? 0 : draw());
        }
    // Three side-by-side pairs in each of 3 rows and four stacked pairs across each of 2 inner
    // borders: 9 + 8 = 17, one for each drawn side.
    EXPECT_EQ(r.neighbours.size(), static_cast<size_t>(3 * 3 + 4 * 2));
    EXPECT_EQ(r.neighbours.front(), std::make_pair(0, 1));

    CutJob again(Request(600, 400, 4, 3, 77));
    ASSERT_TRUE(again.Run());
    for (size_t i = 0; i < r.pieces.size(); ++i) {
        const CutPiece &a = r.pieces[i], &b = again.result().pieces[i];
        EXPECT_EQ(std::vector<int>({a.top, a.left, a.bottom, a.right}),
                  std::vector<int>({b.top, b.left, b.bottom, b.right}));
    }
    ASSERT_EQ(r.sheets.size(), again.result().sheets.size());
    EXPECT_EQ(r.sheets[0]->data(), again.result().sheets[0]->data());
}

TEST(CutJob, TheCallerHearsOnceThatThePictureIsDoneWithBeforeTheLevelsAreMade) {
    CutRequest request = Request(640, 480, 6, 4);
    request.piecesPerStep = 5;
    int calls = 0;
    CutJob* seen = nullptr;
    bool levelsThen = true, piecesThen = false;
    request.piecesCut = [&] {
        ++calls;
        levelsThen = !seen->result().sheets[0]->levels.empty();
        piecesThen = seen->progress() == 1.f;
    };
    CutJob job(request);
    seen = &job;
    ASSERT_TRUE(job.Run());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(piecesThen) << "every piece is cut by then";
    EXPECT_FALSE(levelsThen) << "the levels come after";
    EXPECT_FALSE(job.result().sheets[0]->levels.empty());
}

TEST(CutJob, StepsCutAFewPiecesAtATimeToTheSameResult) {
    CutRequest request = Request(900, 700, 9, 7);
    request.piecesPerStep = 5;
    CutJob stepped(request);
    int steps = 0;
    float last = stepped.progress();
    EXPECT_EQ(last, 0.f);
    // Step() returns true while pieces remain, so the step that finishes the job is not counted in
    // the loop.
    while (stepped.Step()) {
        ++steps;
        EXPECT_GT(stepped.progress(), last);
        last = stepped.progress();
    }
    EXPECT_EQ(steps, 12);  // 63 pieces, 5 a step: the 13th step ends it
    EXPECT_TRUE(stepped.done());
    EXPECT_EQ(stepped.progress(), 1.f);
    EXPECT_FALSE(stepped.Step());

    // A step also ends when its time is spent, after one piece at least.
    request.stepTime = std::chrono::nanoseconds(1);
    CutJob timed(request);
    int timedSteps = 0;
    while (timed.Step()) ++timedSteps;
    // One piece a step makes 63 steps, and the last of them returns false.
    EXPECT_EQ(timedSteps, 62);

    request.stepTime = {};
    request.piecesPerStep = 1000;
    CutJob once(request);
    ASSERT_TRUE(once.Run());
    ASSERT_EQ(stepped.result().sheets.size(), once.result().sheets.size());
    ASSERT_EQ(timed.result().sheets.size(), once.result().sheets.size());
    // Compares whole sheets byte for byte: neither the outlines nor the places on the sheets may
    // depend on where the work was interrupted.
    for (size_t i = 0; i < once.result().sheets.size(); ++i) {
        EXPECT_EQ(stepped.result().sheets[i]->data(), once.result().sheets[i]->data());
        EXPECT_EQ(timed.result().sheets[i]->data(), once.result().sheets[i]->data());
    }
}

TEST(CutJob, ALargePuzzleSpreadsOverSheetsWithinTheSideLimit) {
    CutRequest request = Request(1600, 1200, 20, 15);
    request.maxSheetSide = 1024;
    CutJob job(request);
    ASSERT_TRUE(job.Run());
    const CutResult& r = job.result();
    EXPECT_GT(r.sheets.size(), 1u);
    for (const auto& sheet : r.sheets) {
        EXPECT_LE(sheet->width(), 1024);
        EXPECT_LE(sheet->height(), 1024);
        EXPECT_EQ(sheet->wrapMode, WrapMode::Clamp);
    }
    // Pieces and shadows lie on sheets of their own: piece sheets have the smaller levels, shadow
    // sheets (a blur already) none.
    std::set<int> pieceSheets, shadowSheets;
    for (const CutPiece& p : r.pieces) {
        pieceSheets.insert(p.sheet);
        shadowSheets.insert(p.shadowSheet);
    }
    for (int s : pieceSheets) EXPECT_EQ(shadowSheets.count(s), 0u) << "sheet " << s << " holds both";
    for (int s : shadowSheets) EXPECT_TRUE(r.sheets[static_cast<size_t>(s)]->levels.empty());
    // No two images share a pixel of a sheet, nor a texel of its smallest level, which sprites
    // drawn small read from (at the same coordinates: every level halves the sides exactly).
    for (int s : pieceSheets) {
        const Texture& sheet = *r.sheets[static_cast<size_t>(s)];
        ASSERT_EQ(sheet.levels.size(), static_cast<size_t>(CutJob::kLevels));
        EXPECT_EQ(sheet.levels.back()->width() << CutJob::kLevels, sheet.width());
        EXPECT_EQ(sheet.levels.back()->height() << CutJob::kLevels, sheet.height());
    }
    for (int level : {0, CutJob::kLevels}) {
        const int step = 1 << level;
        std::vector<std::vector<char>> used(r.sheets.size());
        for (size_t s = 0; s < r.sheets.size(); ++s)
            used[s].assign(static_cast<size_t>(r.sheets[s]->width() * r.sheets[s]->height()), 0);
        int overlaps = 0;
        auto mark = [&](int sheet, SheetRect rect) {
            const int w = r.sheets[static_cast<size_t>(sheet)]->width() / step;
            for (int y = rect.y / step; y < (rect.y + rect.height + step - 1) / step; ++y)
                for (int x = rect.x / step; x < (rect.x + rect.width + step - 1) / step; ++x)
                    overlaps += used[static_cast<size_t>(sheet)][static_cast<size_t>(y * w + x)]++ > 0;
        };
        for (const CutPiece& p : r.pieces) {
            mark(p.sheet, p.rect);
            // A shadow's ring of transparent pixels is its own, at full size.
            if (level == 0)
                mark(p.shadowSheet, {p.shadowRect.x - 1, p.shadowRect.y - 1, p.shadowRect.width + 2,
                                     p.shadowRect.height + 2});
        }
        EXPECT_EQ(overlaps, 0) << "level " << level;
    }
}

TEST(CutJob, PiecesAreLitFromTheTopLeftAndCastASoftShadow) {
    // A plain grey picture shows the light alone.
    CutRequest request = Request(800, 800, 2, 2);
    auto grey = Texture::Create(800, 800);
    for (Color32& c : grey->mutableData()) c = {128, 128, 128, 255};
    request.picture = grey;
    CutJob job(request);
    ASSERT_TRUE(job.Run());
    const CutResult& r = job.result();
    const CutPiece& p = r.pieces[0];  // the top-left piece: its top and left sides are the border
    const Texture& sheet = *r.sheets[static_cast<size_t>(p.sheet)];
    const int midX = p.rect.x + p.rect.width / 3, midY = p.rect.y + p.rect.height / 2;
    const Color32 nearTop = sheet.GetPixel32(midX, p.rect.y + p.rect.height - 2);
    const Color32 centre = sheet.GetPixel32(midX, midY);
    EXPECT_EQ(centre.r, 128);
    EXPECT_GT(nearTop.r, 135) << "lit towards the light";
    // Its bottom side, an inner one, falls away from the light.
    int darkest = 255;
    for (int y = 0; y < p.rect.height; ++y) {
        const Color32 c = sheet.GetPixel32(midX, p.rect.y + y);
        if (c.a > 128) darkest = std::min<int>(darkest, c.r);
    }
    EXPECT_LT(darkest, 120);

    // The shadow: dense under the piece, fading to nothing at its rectangle's edge, white.
    const Texture& shadows = *r.sheets[static_cast<size_t>(p.shadowSheet)];
    const SheetRect s = p.shadowRect;
    const Color32 under = shadows.GetPixel32(s.x + s.width / 3, s.y + s.height / 2);
    EXPECT_EQ(under.r, 255);
    EXPECT_GT(under.a, 240);
    for (int x = 0; x < s.width; ++x) EXPECT_LT(shadows.GetPixel32(s.x + x, s.y).a, 8);
    int soft = 0;
    for (int x = 0; x < s.width; ++x) {
        const int a = shadows.GetPixel32(s.x + x, s.y + s.height / 2).a;
        soft += a > 10 && a < 240;
    }
    EXPECT_GE(soft, 4) << "the shadow's edge is a gradient, not a step";

    // Large cells cast their blur at a quarter of the resolution each way (a sixteenth of the
    // pixels); placed by its pivot at the piece's cell corner, the shadow lies under the piece.
    EXPECT_EQ(r.shadowScale, CutJob::kMaxShadowScale);
    const float scale = static_cast<float>(r.shadowScale);
    for (const CutPiece& q : r.pieces) {
        const Texture& pieceSheet = *r.sheets[static_cast<size_t>(q.sheet)];
        const Texture& shadowSheet = *r.sheets[static_cast<size_t>(q.shadowSheet)];
        // Alpha-weighted centres in picture pixels, relative to the cell's corner.
        auto middle = [](const Texture& t, SheetRect rect, Vec2 pivot, float pixel) {
            Vec2 sum{0.f};
            float weight = 0.f;
            for (int y = 0; y < rect.height; ++y)
                for (int x = 0; x < rect.width; ++x) {
                    const float a = t.GetPixel32(rect.x + x, rect.y + y).a;
                    const Vec2 at{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
                    sum += a * (at - pivot * Vec2(rect.ToRectF().width, rect.ToRectF().height)) * pixel;
                    weight += a;
                }
            return sum / weight;
        };
        const Vec2 piece = middle(pieceSheet, q.rect, q.pivot, 1.f);
        const Vec2 shadow = middle(shadowSheet, q.shadowRect, q.shadowPivot, scale);
        EXPECT_NEAR(shadow.x, piece.x, scale) << q.column << "," << q.row;
        EXPECT_NEAR(shadow.y, piece.y, scale) << q.column << "," << q.row;
    }
}

TEST(CutJob, RefusalsSayWhatIsWrong) {
    struct Case {
        const char* name;
        CutRequest request;
        const char* says;
    };
    // Each request is complete but for one fault, so the message can be traced to that fault
    // alone.
    CutRequest noPicture = Request(100, 100, 2, 2);
    noPicture.picture = nullptr;
    CutRequest noKnob = Request(100, 100, 2, 2);
    noKnob.knob = nullptr;
    CutRequest deepKnob = Request(100, 100, 2, 2);
    deepKnob.knob = MakeKnobTemplate(10, 250);
    const Case cases[] = {
        {"no picture", noPicture, "There is no image to cut into pieces"},
        {"no knob", noKnob, "There is no knob template"},
        {"knob through the cell", deepKnob, "does not fit the side"},
        {"picture too small", Request(3, 3, 4, 4), "is too small for 4 x 4 pieces"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CutJob job(c.request);
        // The refusal is already there after construction, before any step. A refused job also
        // counts as done, so a loop on Step() ends at once, and the caller has to ask failed() to
        // tell it from a finished cut.
        EXPECT_TRUE(job.failed());
        EXPECT_TRUE(job.done());
        EXPECT_FALSE(job.Step());
        EXPECT_NE(job.failure().find(c.says), std::string::npos) << job.failure();
    }
}

}  // namespace
}  // namespace tessaro::cutting

namespace tessaro::cutting {
namespace {

TEST(CutJob, EachPieceKnowsTheColourMostOfItsPixelsHave) {
    // Four quarters of a 2 x 2 cut, each mostly one colour; the top-left one with a stripe of
    // another colour that covers less than half of it.
    const int side = 240;
    auto picture = Texture::Create(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Texture rows run upwards, so the upper half is y >= 120, while the pieces checked
            // below start with the top row.
            const bool right = x >= side / 2, top = y >= side / 2;
            Color32 c = top ? (right ? Color32{30, 60, 220, 255} : Color32{210, 30, 30, 255})
                            : (right ? Color32{250, 250, 245, 255} : Color32{40, 160, 50, 255});
            // The stripe is 240 / 8 = 30 pixels wide in a cell of 120, a quarter of it, which
            // leaves red the clear majority.
            if (top && !right && x < side / 8) c = {240, 220, 40, 255};  // a yellow stripe
            picture->SetPixel32(x, y, c);
        }
    CutRequest r = Request(side, side, 2, 2);
    r.picture = picture;
    CutJob job(r);
    ASSERT_TRUE(job.Run()) << job.failure();
    const std::vector<CutPiece>& pieces = job.result().pieces;  // row 0 at the top
    EXPECT_EQ(pieces[0].mainColour, ColourFamily::Red);
    EXPECT_EQ(pieces[1].mainColour, ColourFamily::Blue);
    EXPECT_EQ(pieces[2].mainColour, ColourFamily::Green);
    EXPECT_EQ(pieces[3].mainColour, ColourFamily::White);
}

}  // namespace
}  // namespace tessaro::cutting

namespace tessaro::cutting {
namespace {

TEST(CutJob, ALitImageIsThePieceAtItsSmallLevelOverItsShadowWhereTheGameLaysIt) {
    // Cells of 80 pixels: shadows at a quarter of the resolution, one shadow texel a lit texel.
    CutRequest request = Request(240, 160, 3, 2);
    request.shadows = true;
    request.lit = true;
    request.litShadowOffset = {9.f, -7.f};
    request.litShadowColour = {0.f, 0.f, 0.f, 0.5f};
    CutJob job(request);
    ASSERT_TRUE(job.Run());
    const CutResult& r = job.result();
    ASSERT_EQ(r.litLevel, CutJob::kLitLevel);
    ASSERT_EQ(r.shadowScale, 4);
    const int T = 1 << r.litLevel;
    const float Tf = static_cast<float>(T);
    auto F = [](int v) { return static_cast<float>(v); };

    // The shadow's alpha (its sheet filtered) at a point of the picture, the shadow laid at the
    // cell's corner plus the offset, as the game lays it.
    auto shadowAt = [&](const CutPiece& p, Vec2 corner, Vec2 at) {
        const Texture& s = *r.sheets[static_cast<size_t>(p.shadowSheet)];
        const float scale = static_cast<float>(r.shadowScale);
        const Vec2 origin =
            corner + request.litShadowOffset -
            p.shadowPivot * Vec2(p.shadowRect.ToRectF().width, p.shadowRect.ToRectF().height) * scale;
        const Vec2 uv = (at - origin) / scale + Vec2(F(p.shadowRect.x), F(p.shadowRect.y));
        return s.GetPixelBilinear(uv.x / static_cast<float>(s.width()), uv.y / static_cast<float>(s.height()))
            .a;
    };
    int piecesChecked = 0;
    for (const CutPiece& p : r.pieces) {
        SCOPED_TRACE(::testing::Message() << "piece " << p.column << "," << p.row);
        ASSERT_GE(p.litSheet, 0);
        const Texture& lit = *r.sheets[static_cast<size_t>(p.litSheet)];
        EXPECT_TRUE(lit.levels.empty());
        const Texture& level =
            *r.sheets[static_cast<size_t>(p.sheet)]->levels[static_cast<size_t>(r.litLevel) - 1];
        const Vec2 corner{static_cast<float>(p.column) * 80.f, 160.f - static_cast<float>(p.row) * 80.f};
        // Each image's lower-left corner in the picture, by its pivot.
        const Vec2 litOrigin = corner - p.litPivot *
                                            Vec2(p.litRect.ToRectF().width, p.litRect.ToRectF().height) *
                                            static_cast<float>(T);
        const Vec2 pieceOrigin = corner - p.pivot * Vec2(p.rect.ToRectF().width, p.rect.ToRectF().height);
        int overPiece = 0, shadowOnly = 0;
        for (int j = 0; j < p.litRect.height; ++j)
            for (int i = 0; i < p.litRect.width; ++i) {
                const Vec2 at = litOrigin + Vec2(F(i), F(j)) * Tf;
                // The piece sheet's texel at the same place of the picture, on the same grid.
                const Vec2 sheetAt = at - pieceOrigin + Vec2(F(p.rect.x), F(p.rect.y));
                ASSERT_NEAR(sheetAt.x / Tf, std::round(sheetAt.x / Tf), 1e-3f) << "the texels line up";
                ASSERT_NEAR(sheetAt.y / Tf, std::round(sheetAt.y / Tf), 1e-3f);
                // (Texels beyond the piece's rectangle belong to its neighbours on the sheet.)
                const bool own = sheetAt.x + Tf > F(p.rect.x) && sheetAt.x < F(p.rect.x + p.rect.width) &&
                                 sheetAt.y + Tf > F(p.rect.y) && sheetAt.y < F(p.rect.y + p.rect.height);
                const Color32 piece = own ? level.GetPixel32(static_cast<int>(std::lround(sheetAt.x / Tf)),
                                                             static_cast<int>(std::lround(sheetAt.y / Tf)))
                                          : Color32{0, 0, 0, 0};
                const Color32 got = lit.GetPixel32(p.litRect.x + i, p.litRect.y + j);
                const float shade = 0.5f * shadowAt(p, corner, at + Vec2(0.5f * Tf));
                if (piece.a == 255) {
                    EXPECT_EQ(got.r, piece.r);
                    EXPECT_EQ(got.g, piece.g);
                    EXPECT_EQ(got.b, piece.b);
                    EXPECT_EQ(got.a, 255);
                    ++overPiece;
                } else if (piece.a == 0) {
                    EXPECT_NEAR(F(got.a), shade * 255.f, 2.f) << i << "," << j;
                    if (got.a > 0) {
                        EXPECT_LE(std::max({got.r, got.g, got.b}), 1) << "the shadow's colour";
                    }
                    shadowOnly += got.a > 20;
                } else {
                    const float pa = F(piece.a) / 255.f;
                    EXPECT_NEAR(F(got.a), (pa + shade * (1.f - pa)) * 255.f, 2.f) << "over its shadow";
                }
            }
        EXPECT_GT(overPiece, 0);
        EXPECT_GT(shadowOnly, 0);
        // The shadow shows towards its offset: below and right of the piece, not above or left.
        auto rowAlpha = [&](int j) {
            int most = 0;
            for (int i = 0; i < p.litRect.width; ++i)
                most = std::max<int>(most, lit.GetPixel32(p.litRect.x + i, p.litRect.y + j).a);
            return most;
        };
        EXPECT_GT(rowAlpha(1), 0) << "the image reaches the shadow's far side";
        // A ring of next to nothing and no more: the sprite is trimmed to what shows.
        for (int i = -1; i <= p.litRect.width; ++i) {
            EXPECT_EQ(lit.GetPixel32(p.litRect.x + i, p.litRect.y - 1).a, 0);
            EXPECT_EQ(lit.GetPixel32(p.litRect.x + i, p.litRect.y + p.litRect.height).a, 0);
        }
        EXPECT_LE(rowAlpha(0), 3);
        EXPECT_LE(rowAlpha(p.litRect.height - 1), 3);
        ++piecesChecked;
    }
    EXPECT_EQ(piecesChecked, 6);
}

}  // namespace
}  // namespace tessaro::cutting
