// Interface model: pointer hit-testing and the per-frame layout and draw list.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

using namespace platform;

namespace {

constexpr int kElements = 200;

// Baseline: 200 rectangle tests on a plain array, back to front (items = rectangles tested).
void BM_Baseline_RectTests200(benchmark::State& state) {
    Random rng(5);
    std::vector<Rect> rects;
    for (int i = 0; i < kElements; ++i)
        rects.push_back({rng.Range(0.0f, 700.0f), rng.Range(0.0f, 500.0f), 60, 30});
    int hits = 0;
    for (auto _ : state) {
        const float x = -10, y = -10; // a miss: every rectangle is tested
        for (size_t i = rects.size(); i-- > 0;)
            if (rects[i].Contains(x, y)) {
                ++hits;
                break;
            }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_Baseline_RectTests200);

struct Menu {
    World world;
    UiSystem ui;
    Menu() {
        world.Input().SetScreenSize({800, 600});
        ui.Install(world);
        GameObject& canvas = world.CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        Random rng(5);
        // 20 panels of 9 elements each (a panel image, 4 buttons with a label each).
        int made = 0;
        while (made < kElements) {
            GameObject& panel = world.CreateObject("Panel", &canvas.GetTransform());
            RectTransform& prt = panel.AddComponent<RectTransform>();
            prt.anchoredPosition = {rng.Range(-300.0f, 300.0f), rng.Range(-200.0f, 200.0f)};
            prt.sizeDelta = {160, 160};
            panel.AddComponent<Image>();
            ++made;
            for (int b = 0; b < 4 && made < kElements; ++b) {
                GameObject& button = world.CreateObject("Button", &panel.GetTransform());
                RectTransform& brt = button.AddComponent<RectTransform>();
                brt.anchoredPosition = {0, -60.0f + 40.0f * b};
                brt.sizeDelta = {140, 30};
                button.AddComponent<Image>();
                ++made;
                if (made >= kElements) break;
                GameObject& label = world.CreateObject("Label", &button.GetTransform());
                label.AddComponent<RectTransform>().sizeDelta = {120, 20};
                label.AddComponent<Text>().raycastTarget = false;
                ++made;
            }
        }
        ui.Refresh();
    }
};

// Hit-testing a press that misses everything against 200 drawn elements (items = elements).
void BM_UiHitTest200(benchmark::State& state) {
    Menu m;
    for (auto _ : state) benchmark::DoNotOptimize(m.ui.HitTest({-10, -10}));
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_UiHitTest200);

// The per-frame layout sync and draw-list rebuild of those 200 elements (items = elements).
void BM_UiLayoutAndDrawList200(benchmark::State& state) {
    Menu m;
    for (auto _ : state) {
        m.ui.Refresh();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_UiLayoutAndDrawList200);

} // namespace
