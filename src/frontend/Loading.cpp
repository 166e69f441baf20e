/*
 * Runs a background scene load and mirrors its progress on screen. Both LoadScene forms pass their
 * operation to Follow, which holds back activation and keeps the operation for Update to poll each
 * frame. While no operation is held, Update does nothing.
 */
#include "frontend/Loading.hpp"

#include <cmath>

#include "platform/NumberText.hpp"
#include "platform/World.hpp"
#include "platform/ui/CloneRemap.hpp"

namespace tessaro {

std::string FormatLoadingPercentage(float progress) {
    // The product is taken in single precision, as the bar's value is a float.
    const float percent = progress * 100.f;
    // Scaling by 100 before rounding keeps two decimals: 0.33333 gives 33.333, then 3333.3, then
    // 3333, and so 33.33.
    double rounded = std::nearbyint(static_cast<double>(percent) * 100.0) / 100.0;
    // Negative zero compares equal to zero, so this assignment replaces it with the positive one.
    if (rounded == 0.0) rounded = 0.0;  // no "-0"
    return numbertext::FormatDecimal(rounded, 2, numbertext::Separators::Current()) + " %";
}

void Loading::Start() {
    if (world().scenes().activeBuildIndex() == 0) LoadScene("MainMenu");
}

void Loading::LoadScene(const std::string& SceneName) {
    Follow(world().scenes().LoadSceneAsync(SceneName));
}

void Loading::LoadScene(int SceneIndex) {
    Follow(world().scenes().LoadSceneAsync(SceneIndex));
}

void Loading::Follow(std::shared_ptr<AsyncOperation> op) {
    // A refused load arrives as null; it is still stored, which puts Update back to idle.
    if (op) op->allowSceneActivation = false;
    asynchOperation = std::move(op);
}

void Loading::Update() {
    AsyncOperation* op = asynchOperation.get();
    if (!op) return;
    const float progress = op->progress();
    if (Image* filler = LoadingFiller.get()) filler->fillAmount = progress;
    if (progress == 0.9f) op->allowSceneActivation = true;
    if (Label* label = LoadingPercentage.get()) label->text = FormatLoadingPercentage(progress);
}

void Loading::OnCloned(const CloneMap& map) {
    Remap(LoadingPercentage, map);
    Remap(LoadingFiller, map);
    // A copy starts idle; the original's load stays the original's.
    asynchOperation.reset();
}

}  // namespace tessaro
