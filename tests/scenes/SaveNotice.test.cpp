// The word on screen that progress cannot be saved: once a run, over any scene, for a few seconds.
#include "scenes/SaveNotice.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "HeadlessWorld.hpp"
#include "scenes/BuildList.hpp"
#include "scenes/GameAssets.hpp"

using namespace tessaro;
using scenes::SaveNotice;

namespace {

void RunSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

void CollectTexts(SceneObject& object, std::vector<std::string>& out) {
    if (Label* l = object.GetComponent<Label>()) out.push_back(l->text);
    for (Transform* c : object.transform().children()) CollectTexts(c->sceneObject(), out);
}

std::vector<std::string> Texts(SceneObject& root) {
    std::vector<std::string> out;
    CollectTexts(root, out);
    return out;
}

}  // namespace

TEST(SaveNotice, ShowsOnceARunWhenSavingFails) {
    test::HeadlessWorld hw{test::HeadlessOptions{1280, 720}};
    World& world = hw.world();
    world.app.SetAssetsFolder(TESSARO_BUILD_ASSETS_DIR);
    scenes::GameAssets::Of(world).SetCatalogueFile(TESSARO_SOURCE_CATALOGUE);
    scenes::RegisterScenes(world);
    world.scenes().LoadSceneNow(scenes::kMainMenuScene);
    hw.Step(5);
    auto* notice = world.FindObjectOfType<SaveNotice>();
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->shown()) << "saving works";

    // Saving starts to fail (as on a full disk): the next frame says so, naming the file.
    const std::string file = world.prefs().path();
    RunSql(file,
           "CREATE TRIGGER refuse BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");
    world.prefs().SetInt("SelectedLevel", 1);
    EXPECT_FALSE(world.prefs().Flush());
    hw.Step();
    ASSERT_NE(notice->strip(), nullptr);
    const std::vector<std::string> texts = Texts(*notice->strip());
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Progress cannot be saved");
    EXPECT_EQ(texts[1], "Saving to " + file + " failed (disk is full)");

    // It stays over a change of scene, then goes by itself.
    world.scenes().LoadSceneNow(scenes::kSelectionScene);
    hw.Step(5);
    EXPECT_NE(notice->strip(), nullptr);
    hw.StepSeconds(SaveNotice::kShownSeconds + 0.5f);
    EXPECT_EQ(notice->strip(), nullptr);

    // Once a run: saving that works and fails again is not told twice.
    RunSql(file, "DROP TRIGGER refuse;");
    EXPECT_TRUE(world.prefs().Flush());
    RunSql(file, "CREATE TRIGGER refuse BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'again'); END;");
    world.prefs().SetInt("SelectedLevel", 2);
    EXPECT_FALSE(world.prefs().Flush());
    hw.Step(3);
    EXPECT_EQ(notice->strip(), nullptr);
}
