// The UI's cost per frame: laying out text, and a menu-sized canvas seeing the pointer and drawing.
#include <benchmark/benchmark.h>

#include <string>

#include "HeadlessWorld.hpp"
#include "platform/DrawList.hpp"
#include "platform/ui/BuiltinFontRenderer.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/TextLayout.hpp"

namespace tessaro {
namespace {

std::string Paragraph(int words) {
    std::string s;
    for (int i = 0; i < words; ++i) s += (i % 7 == 0 ? "puzzle " : "piece ");
    return s;
}

// A dialog-sized text (words words) wrapped into a 500 × 300 pixel box and cut to fit.
void BM_LayoutText(benchmark::State& state) {
    BuiltinFontRenderer fonts;
    const std::string text = Paragraph(static_cast<int>(state.range(0)));
    TextStyle style{24, false};
    TextBox box{500.f, 300.f, true, true};
    for (auto _ : state) benchmark::DoNotOptimize(LayoutText(fonts, text, style, box));
    state.SetLabel(std::to_string(text.size()) + " bytes");
}
BENCHMARK(BM_LayoutText)->Arg(20)->Arg(200)->Arg(2000);

// A canvas of `n` buttons, each an image with a label, in a grid; one frame's pointer pass and draw.
void BM_CanvasFrame(benchmark::State& state) {
    test::HeadlessWorld hw({.screenWidth = 1280, .screenHeight = 720});
    World& world = hw.world();
    SceneObject& root = world.CreateObject("Canvas");
    root.AddComponent<Canvas>();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        SceneObject& b = world.CreateObject("Button", &root.transform());
        RectTransform& rt = b.AddComponent<RectTransform>();
        rt.SetAnchor({0.f, 0.f});
        rt.anchoredPosition = {40.f + static_cast<float>(i % 20) * 60.f,
                               40.f + static_cast<float>(i / 20) * 60.f};
        rt.sizeDelta = {50.f, 50.f};
        b.AddComponent<Image>();
        b.AddComponent<Button>();
        SceneObject& t = world.CreateObject("Text", &b.transform());
        t.AddComponent<RectTransform>().Stretch();
        t.AddComponent<Label>().text = "Level " + std::to_string(i + 1);
    }
    DrawList list;
    float x = 0.f;
    for (auto _ : state) {
        x = x > 1200.f ? 0.f : x + 7.f;
        hw.MouseMove({x, 300.f});
        hw.Step();
        list.Clear();
        world.Render(list);
        benchmark::DoNotOptimize(list.batches().size());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CanvasFrame)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

// One label drawn each frame, as glyph quads: the text kept (arg 0), or changed every frame as a
// clock's is (arg 1: a new layout each time).
void BM_LabelFrame(benchmark::State& state) {
    test::HeadlessWorld hw({.screenWidth = 1280, .screenHeight = 720});
    World& world = hw.world();
    SceneObject& root = world.CreateObject("Canvas");
    root.AddComponent<Canvas>();
    SceneObject& t = world.CreateObject("Text", &root.transform());
    t.AddComponent<RectTransform>().sizeDelta = {600.f, 60.f};
    Label& label = t.AddComponent<Label>();
    label.fontSize = 32;
    label.text = "12 / 1225 pieces placed";
    const bool ticking = state.range(0) != 0;
    DrawList list;
    int tick = 0;
    for (auto _ : state) {
        if (ticking) label.text = std::to_string(++tick % 1225) + " / 1225 pieces placed";
        list.Clear();
        world.Render(list);
        benchmark::DoNotOptimize(list.batches().size());
    }
}
BENCHMARK(BM_LabelFrame)->Arg(0)->Arg(1);

}  // namespace
}  // namespace tessaro

BENCHMARK_MAIN();
