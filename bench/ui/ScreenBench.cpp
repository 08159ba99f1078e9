// A full game screen drawn headless at 1280x720 (500 images and 200 texts in 100 panels, a tutorial mask with
// a hole over them), and the screenshot of it: drawing, PNG encoding and writing "/ScreenShot.png".
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "core/Log.h"
#include "engine/asset/Material.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/render/Renderer.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "res/util/Util.h"
#include "ui/CircleGuide.h"
#include "ui/GuideController.h"
#include "ui/GuidePanel.h"
#include "ui/GuideType.h"
#include "ui/RectGuide.h"

using namespace hearth;
using namespace hearth::engine;

namespace {

// 100 panels of 5 images and 2 texts give the 500 images and 200 texts. The panel count also fills
// the 10 by 10 grid that buildScreen lays out, so the grid arithmetic there must change with it.
constexpr int kPanels = 100, kImagesPerPanel = 5, kTextsPerPanel = 2;

// Anchors and pivot all sit at (0, 0), so x and y place the new object's own corner relative to
// the same corner of its parent, and w and h are its plain size. A null parent leaves the object
// without one.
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

// The overlay as a tutorial shows it: made off, its materials given, then switched on.
void addGuide(SceneObject* canvas, SceneObject* target) {
    SceneObject* o = rect(canvas, 0, 0, 0, 0);
    o->SetActive(false);
    auto* rt = o->GetComponent<RectTransform>();
    // rect() made it 0 by 0 at one corner; anchors spread from 0 to 1 with the size delta still
    // zero stretch it over the whole canvas.
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({1, 1});
    rt->setPivot({0.5f, 0.5f});
    rt->setAnchoredPosition({0, 0});
    o->AddComponent<Image>()->setColor({0, 0, 0, 0.6f});
    o->AddComponent<Button>();
    auto* c = o->AddComponent<ui::GuideController>();
    c->rectMat = std::make_shared<Material>("UI/RectHole");
    c->circleMat = std::make_shared<Material>("UI/CircleHole");
    o->AddComponent<ui::RectGuide>();
    o->AddComponent<ui::CircleGuide>();
    auto* panel = o->AddComponent<ui::GuidePanel>();
    o->SetActive(true);
    panel->Guide(*target, static_cast<int>(ui::GuideType::Circle));
}

// The benchmark library may call a benchmark function several times, so each call starts by
// resetting the engine and building the same scene again.
void buildScreen() {
    Engine::instance().reset();
    Screen::setSize(1280, 720);
    RectTransform::setScreenSize({1280, 720});
    SceneObject* canvas = SceneObject::New("UIRoot");
    canvas->AddComponent<Canvas>()->transform();
    SceneObject* target = nullptr;
    for (int p = 0; p < kPanels; ++p) {
        // Column is p % 10 and row is p / 10, in cells of 128 by 72 that exactly cover 1280x720.
        // Panel 57 lands at x = 7 * 128 = 896, y = 5 * 72 = 360.
        SceneObject* panel = rect(canvas, static_cast<float>((p % 10) * 128), static_cast<float>((p / 10) * 72), 128, 72);
        panel->AddComponent<Image>()->setColor({0.2f, 0.2f, 0.3f, 1});
        // One fewer than kImagesPerPanel, because the panel's own background counts as an image.
        // The four start at x = 4, 34, 64 and 94, and the last ends at 120, inside the 128 width.
        for (int i = 0; i < kImagesPerPanel - 1; ++i)
            rect(panel, static_cast<float>(i * 30 + 4), 4, 26, 26)->AddComponent<Image>()->setColor({0.8f, 0.5f, 0.2f, 1});
        for (int i = 0; i < kTextsPerPanel; ++i) {
            Text* t = rect(panel, 4, static_cast<float>(34 + i * 18), 120, 16)->AddComponent<Text>();
            t->setText(i == 0 ? "Item " + std::to_string(p) : "Level " + std::to_string(p % 7 + 1));
            t->setFontSize(12);
        }
        // Panel 44 has a corner at the screen centre (640, 360). addGuide dereferences target, so
        // kPanels must stay above 44.
        if (p == 44) target = panel;
    }
    addGuide(canvas, target);
    // Runs one frame here, before either benchmark's timed loop begins.
    Engine::instance().tick(1.0 / 60);
}

void fullScreenFrame(benchmark::State& state) {
    buildScreen();
    // Only render() is timed: no tick runs between iterations, so the scene is not rebuilt or
    // advanced.
    for (auto _ : state) benchmark::DoNotOptimize(Renderer::instance().render().pixels.data());
    state.counters["images"] = kPanels * kImagesPerPanel + 1; // and the mask
    state.counters["texts"] = kPanels * kTextsPerPanel;
    Engine::instance().reset();
}

// A behaviour for the capture routine to run on, as it runs on the script host in a game.
class Host : public Behaviour {};

void captureScreen(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("hearth-capture-bench-" + std::to_string(::getpid()));
    buildScreen();
    Application::setDataDirectory(dir.string());
    std::filesystem::create_directories(Application::persistentDataPath());
    Host* host = SceneObject::New("Host")->AddComponent<Host>();
    std::size_t bytes = 0;
    for (auto _ : state) {
        host->StartRoutine(res::Util::CaptureScreenCo(nullptr));
        Engine::instance().tick(1.0 / 60); // the capture runs at the end of this frame: draw, encode, write
        // The size lookup stays out of the timing. file_size throws when the file is missing, so
        // the screenshot must be on disk once the tick returns.
        state.PauseTiming();
        bytes = std::filesystem::file_size(Application::persistentDataPath() + res::Util::kScreenShotFile);
        state.ResumeTiming();
    }
    state.counters["png_bytes"] = static_cast<double>(bytes);
    Engine::instance().reset();
    std::filesystem::remove_all(dir);
}

} // namespace

BENCHMARK(fullScreenFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(captureScreen)->Unit(benchmark::kMillisecond);

// Written out in place of BENCHMARK_MAIN so that logging to stderr is off before any benchmark
// runs.
int main(int argc, char** argv) {
    core::Log::setStderr(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
