// What the user interface costs: hit-testing a pointer over 1,000 graphics (the draw list built afresh, and
// the test alone over a built list), a frame of the event system with a touch moving over them, and
// software-rendering a 1280x720 frame of them.
#include <benchmark/benchmark.h>

#include <string>

#include "core/Log.h"
#include "engine/event/Raycaster.h"
#include "engine/object/Engine.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/Renderer.h"
#include "engine/render/RendererDrawList.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using namespace hearth;
using namespace hearth::engine;

namespace {

constexpr int kGraphics = 1000;

// Both anchors and the pivot sit at the corner (0, 0), so x and y are an offset from the parent's
// corner, and w and h are the plain size.
SceneObject* rect(SceneObject* parent, float x, float y, float w, float h) {
    SceneObject* o = SceneObject::New("g");
    auto* rt = o->AddComponent<RectTransform>();
    if (parent) rt->SetParent(parent->transform(), false);
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({0, 0});
    rt->setPivot({0, 0});
    rt->setSizeDelta({w, h});
    rt->setAnchoredPosition({x, y});
    return o;
}

// 1,000 images in 100 panels of 10 (a list of rows, as game screens are built), over 1280x720.
void buildScreen(bool withText = false) {
    Engine::instance().reset();
    Screen::setSize(1280, 720);
    RectTransform::setScreenSize({1280, 720});
    SceneObject* canvas = SceneObject::New("Canvas");
    canvas->AddComponent<Canvas>();
    for (int p = 0; p < kGraphics / 10; ++p) {
        // Ten columns of 128 by ten rows of 72 fill 1280x720 exactly; panel 45 lands in column 5,
        // row 4, at (640, 288).
        SceneObject* panel = rect(canvas, static_cast<float>((p % 10) * 128), static_cast<float>((p / 10) * 72), 128, 72);
        panel->AddComponent<Image>()->setColor({0.2f, 0.2f, 0.3f, 1});
        // Nine cells plus the panel's own image make 10 graphics, hence 1,000 over the 100 panels.
        for (int i = 0; i < 9; ++i) {
            // Cell 4, the middle one, starts at (44, 26). The last cell ends at (120, 68), so all
            // nine stay within the 128 x 72 panel.
            SceneObject* cell = rect(panel, static_cast<float>((i % 3) * 40 + 4), static_cast<float>((i / 3) * 22 + 4), 36, 20);
            // The text takes the place of the middle cell's image, so the number of graphics is
            // the same with and without texts.
            if (withText && i == 4) {
                Text* t = cell->AddComponent<Text>();
                t->setText("Item " + std::to_string(p));
                t->setFontSize(12);
            } else {
                cell->AddComponent<Image>()->setColor({0.8f, 0.5f, 0.2f, 1});
            }
        }
    }
    // Runs the first frame here, so that what new objects do in it stays out of the timings.
    Engine::instance().tick(1.0 / 60);
}

void hitTestWithList(benchmark::State& state) {
    buildScreen();
    const core::Vector2 p{645, 361}; // inside a cell of a middle panel
    for (auto _ : state) benchmark::DoNotOptimize(Raycaster::RaycastAll(p));
    state.counters["graphics"] = kGraphics;
    // Divides the time of one iteration by the 1,000 graphics: 20 us for a test reads as 20 ns
    // each.
    state.counters["ns_per_graphic"] =
        benchmark::Counter(static_cast<double>(kGraphics), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    Engine::instance().reset();
}

void drawListBuild(benchmark::State& state) {
    buildScreen();
    std::vector<RendererDrawItem> items;
    for (auto _ : state) {
        RendererDrawList::build(items);
        benchmark::DoNotOptimize(items.data());
    }
    // Reports the size of the list as built, not the constant, so a graphic left out of it would
    // show in the figure.
    state.counters["graphics"] = static_cast<double>(items.size());
    Engine::instance().reset();
}

void hitTestOnly(benchmark::State& state) {
    buildScreen();
    // The list is built once before the loop, which leaves the test itself as the timed work;
    // hitTestWithList gives the cost with the list included.
    const auto items = RendererDrawList::build();
    const core::Vector2 p{645, 361};
    Raycaster::Hits hits;
    for (auto _ : state) {
        // Emptied each time so that every test starts with no hits from the one before.
        hits.clear();
        Raycaster::raycastUI(p, items, hits);
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["graphics"] = static_cast<double>(items.size());
    Engine::instance().reset();
}

void eventSystemFrame(benchmark::State& state) {
    buildScreen();
    Engine& engine = Engine::instance();
    // The finger goes down in one untimed frame. The hook is removed after it, so that the timed
    // frames see a touch that is held and moving, not one pressed again every frame.
    int hook = engine.addHook(Engine::Phase::PlatformEvents, [] { Input::touchDown(0, {100, 100}); });
    engine.tick(1.0 / 60);
    engine.removeHook(hook);
    float x = 100;
    // The hook keeps a reference to x, a local, so it must not run after this function returns.
    engine.addHook(Engine::Phase::PlatformEvents, [&x] {
        // The touch moves 3 pixels a frame from 100 to 1201, then jumps back to 100, a sweep of
        // 368 frames along one row of panels.
        x = x > 1200 ? 100 : x + 3;
        Input::touchMove(0, {x, 100});
    });
    for (auto _ : state) engine.tick(1.0 / 60);
    Engine::instance().reset();
}

void renderFrame(benchmark::State& state) {
    buildScreen(state.range(0) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(Renderer::instance().render().pixels.data());
    state.counters["pixels"] = 1280.0 * 720;
    Engine::instance().reset();
}

} // namespace

BENCHMARK(hitTestWithList)->Unit(benchmark::kMicrosecond);
BENCHMARK(drawListBuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(hitTestOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(eventSystemFrame)->Unit(benchmark::kMicrosecond);
// Registers two runs, 0 for images alone and 1 with a text in each panel; the difference between
// them is what 100 texts cost in place of 100 images.
BENCHMARK(renderFrame)->Arg(0)->Arg(1)->ArgName("texts")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    core::Log::setStderr(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
