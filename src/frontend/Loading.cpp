#include "frontend/Loading.hpp"

#include <charconv>
#include <clocale>
#include <cmath>

#include "platform/World.hpp"
#include "platform/ui/CloneRemap.hpp"

namespace tessaro {

std::string FormatLoadingPercentage(float progress) {
    // The product is taken in single precision, as the bar's value is a float.
    const float percent = progress * 100.f;
    double rounded = std::nearbyint(static_cast<double>(percent) * 100.0) / 100.0;
    if (rounded == 0.0) rounded = 0.0;  // no "-0"
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, rounded);
    std::string text = ec == std::errc() ? std::string(buffer, end) : std::string("0");
    const char* point = std::localeconv()->decimal_point;
    if (point && *point && std::string_view(point) != ".") {
        if (auto dot = text.find('.'); dot != std::string::npos) text.replace(dot, 1, point);
    }
    return text + " %";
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
