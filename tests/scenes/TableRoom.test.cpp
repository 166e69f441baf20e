// Where the pieces lie on the play screen: a fresh scatter starts clear of the widgets drawn over
// the table and of the tray's strip, on screens of every shape; a game kept on one screen and taken
// up on another has its pieces brought into sight, and one taken up on the same screen keeps them.
#include <gtest/gtest.h>

#include "HeadlessWorld.hpp"
#include "control/CameraController.hpp"
#include "control/GameController.hpp"
#include "engine/PuzzleController.hpp"
#include "platform/Camera.hpp"
#include "scenes/AutoPlay.hpp"
#include "scenes/BuildList.hpp"
#include "scenes/Catalogue.hpp"
#include "scenes/GameAssets.hpp"
#include "scenes/PuzzleSizes.hpp"

using namespace tessaro;

namespace {

struct PlayWorld {
    test::HeadlessWorld hw;
    explicit PlayWorld(int width, int height) : hw(test::HeadlessOptions{width, height}) {
        hw.world().app.SetAssetsFolder(TESSARO_BUILD_ASSETS_DIR);
        scenes::GameAssets::Of(hw.world()).SetCatalogueFile(TESSARO_SOURCE_CATALOGUE);
        scenes::RegisterScenes(hw.world());
    }
    World& world() { return hw.world(); }
    // Plays catalogue puzzle `level` cut `size`, until its table is fitted and the scatter lies still.
    void Play(int level, scenes::PuzzleSize size) {
        World& w = world();
        w.prefs().SetInt("SelectedLevel", level);
        const scenes::Catalogue c = scenes::LoadCatalogue(TESSARO_SOURCE_CATALOGUE);
        scenes::StoreSelectedSize(w.prefs(), c.entries.at(static_cast<size_t>(level)), size);
        w.scenes().LoadSceneNow(scenes::kGameplayScene);
        ASSERT_TRUE(hw.StepUntil([&] { return fitter() && fitter()->fitted(); }, 120));
        hw.Step(30);
    }
    GameController& game() { return *world().FindObjectOfType<GameController>(); }
    scenes::TableFitter* fitter() { return world().FindObjectOfType<scenes::TableFitter>(); }
    PuzzleController& puzzle() { return *game().puzzle.get(); }
    RectF OnScreen(const Box3& b) {
        const Camera& cam = *game().gameCamera.get();
        const Vec3 a = cam.WorldToScreenPoint(b.min()), c = cam.WorldToScreenPoint(b.max());
        return {std::min(a.x, c.x), std::min(a.y, c.y), std::fabs(c.x - a.x), std::fabs(c.y - a.y)};
    }
};

bool Overlap(const RectF& a, const RectF& b, float e = 0.5f) {
    return a.xMin() < b.xMax() - e && b.xMin() < a.xMax() - e && a.yMin() < b.yMax() - e &&
           b.yMin() < a.yMax() - e;
}
bool Inside(const RectF& a, const RectF& room, float e = 0.5f) {
    return a.xMin() >= room.xMin() - e && a.yMin() >= room.yMin() - e && a.xMax() <= room.xMax() + e &&
           a.yMax() <= room.yMax() + e;
}

// Which loose piece lies out of the room or under a widget, as "piece 3 under widget 1", or "".
std::string FirstPieceOutOfPlace(PuzzleController& p, const PuzzleController::TableRoom& room) {
    for (int id : p.GetMovedPieces()) {
        const Box3 b = p.pieces[static_cast<size_t>(id)].Bounds();
        const RectF r{b.min().x, b.min().y, b.size().x, b.size().y};
        if (!Inside(r, room.view, 1e-3f)) return "piece " + std::to_string(id) + " out of sight";
        for (size_t w = 0; w < room.widgets.size(); ++w)
            if (Overlap(r, room.widgets[w], 1e-3f))
                return "piece " + std::to_string(id) + " under widget " + std::to_string(w);
    }
    return "";
}

}  // namespace

TEST(TableRoom, AFreshScatterStartsClearOfTheWidgetsAndTheTrayOnEveryScreenShape) {
    struct Case {
        int width, height;
        int level;
        scenes::PuzzleSize size;
    };
    // Harbour (1) at 6 x 4 laid a piece under the picture switch at 1280 x 720; the others: the
    // smallest, a timed one (the countdown shows), turning pieces, and many small ones.
    const Case cases[] = {
        {1280, 720, 1, {6, 4}},   {720, 1280, 1, {6, 4}},   {1920, 1080, 1, {6, 4}},  {720, 1280, 0, {2, 2}},
        {1280, 720, 3, {6, 6}},   {720, 1280, 3, {6, 6}},   {1920, 1080, 6, {10, 8}}, {720, 1280, 6, {10, 8}},
        {1280, 720, 8, {16, 12}}, {720, 1280, 8, {16, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " level " +
                     std::to_string(c.level) + " " + std::to_string(c.size.cols) + "x" +
                     std::to_string(c.size.rows));
        PlayWorld w(c.width, c.height);
        w.Play(c.level, c.size);
        PuzzleController& p = w.puzzle();
        ASSERT_EQ(p.GetMovedPieces().size(), static_cast<size_t>(c.size.pieces()));
        const PuzzleController::TableRoom room = w.fitter()->Room();
        ASSERT_GE(room.widgets.size(), 6u) << "the buttons and labels over the table count";
        EXPECT_EQ(FirstPieceOutOfPlace(p, room), "");
        // The view is the one fitted to the table: keeping clear made it no larger.
        const CameraController& cc = *w.game().cameraScript();
        EXPECT_FLOAT_EQ(w.game().gameCamera->orthographicSize, cc.initialZoom());
    }
}

TEST(TableRoom, AGameTakenUpOnTheSameScreenKeepsEveryPieceWhereItWasLeft) {
    PlayWorld w(1280, 720);
    w.Play(1, {6, 4});
    PuzzleController& p = w.puzzle();
    // Pieces left in sight near the foot of the screen and at its right edge (beyond the box the
    // view is fitted to), and one beyond what the first view shows, where a panned view left it.
    const Camera& cam = *w.game().gameCamera.get();
    const std::vector<int> loose = p.GetMovedPieces();
    ASSERT_GE(loose.size(), 3u);
    const Vec3 foot = cam.ScreenToWorldPoint({400.f, 20.f, 0.f});
    const Vec3 edge = cam.ScreenToWorldPoint({1000.f, 600.f, 0.f});
    const Vec3 beyond = cam.ScreenToWorldPoint({-300.f, 360.f, 0.f});
    p.MovePiece(loose[0], {foot.x, foot.y, -0.001f}, false, 0.f);
    p.MovePiece(loose[1], {edge.x, edge.y, -0.002f}, false, 0.f);
    p.MovePiece(loose[2], {beyond.x, beyond.y, -0.003f}, false, 0.f);
    w.hw.Step(2);
    std::vector<Vec3> before;
    for (int id : loose) before.push_back(p.pieces[static_cast<size_t>(id)].transform->position());
    w.game().Save();

    w.world().scenes().LoadSceneNow(scenes::kGameplayScene);
    ASSERT_TRUE(w.hw.StepUntil([&] { return w.fitter() && w.fitter()->fitted(); }, 120));
    w.hw.Step(30);
    PuzzleController& again = w.puzzle();
    ASSERT_EQ(again.GetMovedPieces().size(), loose.size());
    for (size_t i = 0; i < loose.size(); ++i) {
        const Vec3 at = again.pieces[static_cast<size_t>(loose[i])].transform->position();
        EXPECT_NEAR(at.x, before[i].x, 1e-3f) << "piece " << loose[i];
        EXPECT_NEAR(at.y, before[i].y, 1e-3f) << "piece " << loose[i];
    }
}

TEST(TableRoom, AGameKeptOnAWideScreenAndTakenUpOnATallOneBringsItsPiecesIntoSight) {
    for (auto [from, to] : {std::pair{glm::ivec2(1280, 720), glm::ivec2(720, 1280)},
                            std::pair{glm::ivec2(720, 1280), glm::ivec2(1280, 720)}}) {
        SCOPED_TRACE(std::to_string(from.x) + "x" + std::to_string(from.y) + " to " + std::to_string(to.x) +
                     "x" + std::to_string(to.y));
        PlayWorld w(from.x, from.y);
        w.Play(1, {6, 4});
        PuzzleController& p = w.puzzle();
        // One piece at the wide screen's side edge (the tall one's at its foot), in sight there.
        const RectF kept = w.fitter()->Room().view;
        const int moved = p.GetMovedPieces().front();
        const Box3 pb = p.pieces[static_cast<size_t>(moved)].Bounds();
        const Vec3 o = p.pieces[static_cast<size_t>(moved)].transform->position();
        const float inset = 0.02f;
        const Vec3 edge = from.x > from.y
                              ? Vec3(kept.xMax() - inset - (pb.max().x - o.x), kept.center().y, -0.001f)
                              : Vec3(kept.center().x, kept.yMin() + inset + (o.y - pb.min().y), -0.001f);
        p.MovePiece(moved, edge, false, 0.f);
        w.hw.Step(2);
        ASSERT_EQ(FirstPieceOutOfPlace(p, {kept, {}}), "") << "all in sight where it was kept";
        w.game().Save();

        w.world().screen.width = to.x;
        w.world().screen.height = to.y;
        w.world().scenes().LoadSceneNow(scenes::kGameplayScene);
        ASSERT_TRUE(w.hw.StepUntil([&] { return w.fitter() && w.fitter()->fitted(); }, 120));
        w.hw.Step(30);
        const PuzzleController::TableRoom room = w.fitter()->Room();
        PuzzleController& again = w.puzzle();
        ASSERT_EQ(again.GetMovedPieces().size(), static_cast<size_t>(24));
        EXPECT_GT(
            glm::length(Vec2(again.pieces[static_cast<size_t>(moved)].transform->position()) - Vec2(edge)),
            0.1f)
            << "the piece at the edge was out of sight on the other screen and moved";
        // Every piece wholly in sight; those moved in came to free room clear of the widgets.
        for (int id : again.GetMovedPieces()) {
            const Box3 b = again.pieces[static_cast<size_t>(id)].Bounds();
            EXPECT_TRUE(Inside({b.min().x, b.min().y, b.size().x, b.size().y}, room.view, 1e-3f))
                << "piece " << id << " out of sight";
        }
        // Kept on this screen now: taken up again here, nothing moves.
        std::vector<Vec3> before;
        for (int id : again.GetMovedPieces())
            before.push_back(again.pieces[static_cast<size_t>(id)].transform->position());
        const std::vector<int> ids = again.GetMovedPieces();
        w.game().Save();
        w.world().scenes().LoadSceneNow(scenes::kGameplayScene);
        ASSERT_TRUE(w.hw.StepUntil([&] { return w.fitter() && w.fitter()->fitted(); }, 120));
        w.hw.Step(30);
        for (size_t i = 0; i < ids.size(); ++i) {
            const Vec3 at = w.puzzle().pieces[static_cast<size_t>(ids[i])].transform->position();
            EXPECT_NEAR(at.x, before[i].x, 1e-3f) << "piece " << ids[i];
            EXPECT_NEAR(at.y, before[i].y, 1e-3f) << "piece " << ids[i];
        }
    }
}
