/*
 * Polls the preference store for a save problem and, at the first one, builds a strip that Update
 * removes after its time. The flag shown_ stays set afterwards, which is what limits the notice to
 * one showing per component.
 */
#include "scenes/SaveNotice.hpp"

#include "platform/World.hpp"
#include "scenes/UiKit.hpp"

namespace tessaro::scenes {

using namespace ui;

void SaveNotice::Update() {
    World& w = world();
    if (shown_) {
        // Real time is used here and in AddFrameDue, so both agree on the moment the strip goes.
        if (SceneObject* s = strip_.get(); s && w.time.realtimeAsDouble() >= hideAt_) {
            w.Destroy(s);
            strip_.reset();
        }
        return;
    }
    const std::string& problem = w.prefs().saveProblem();
    if (!problem.empty()) Show(problem);
}

void SaveNotice::Show(const std::string& problem) {
    World& w = world();
    shown_ = true;
    hideAt_ = w.time.realtimeAsDouble() + kShownSeconds;
    // Above every screen and its dialogs.
    SceneObject& canvas = MakeCanvas(w, "SaveNotice", 1000);
    // Without this a scene change would cut the strip short.
    w.KeepAcrossLoads(canvas);
    Image& panel = MakePanel(canvas.transform(), "Strip", {{0.5f, 1.f}, {0.f, -70.f}, {760.f, 100.f}},
                             {0.45f, 0.12f, 0.10f, 0.95f}, 18);
    panel.raycastTarget = false;
    Transform& p = panel.sceneObject().transform();
    Label& title = MakeLabel(p, "Title", kTitle, {{0.5f, 1.f}, {0.f, -28.f}, {720.f, 40.f}}, 28,
                             TextAnchor::MiddleCenter, palette::kText, true);
    std::string text = problem;
    // Raises an ASCII lower-case first letter and leaves other bytes alone, so UTF-8 text stays
    // intact. The log below gets the problem as reported.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    Label& detail = MakeLabel(p, "Detail", text, {{0.5f, 0.f}, {0.f, 30.f}, {720.f, 44.f}}, 18,
                              TextAnchor::MiddleCenter, palette::kMuted);
    title.raycastTarget = false;
    detail.raycastTarget = false;
    // Holds the canvas rather than the panel, so destroying it takes the panel and both labels
    // along.
    strip_ = &canvas;
    w.log.Info(std::string(kTitle) + ": " + problem, &sceneObject());
}

void InstallSaveNotice(World& world) {
    SceneObject& o = world.CreateObject("SaveNotice");
    o.AddComponent<SaveNotice>();
    world.KeepAcrossLoads(o);
}

}  // namespace tessaro::scenes
