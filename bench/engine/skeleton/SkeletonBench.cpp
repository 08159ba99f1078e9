// What skeletons cost: 100 skeletons of 30 bones and 20 region attachments, all animated (every bone
// rotating, moving and scaling, slots changing colour), posed and drawn into one 1280x720 frame by the
// software renderer. Figures per skeleton (the "per_skeleton" counter): the pose update alone (play the
// state, apply the animation, world transforms), and the drawing (the frame with the skeletons minus the
// same frame empty, which BM_EmptyFrame gives).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/Log.h"
#include "engine/asset/Texture2D.h"
#include "engine/object/Engine.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/skeleton/SkeletonTracks.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonJson.h"

using namespace hearth;
using namespace hearth::engine;

namespace {

constexpr int kSkeletons = 100, kBones = 30, kSlots = 20;

// Bones in a tree (each the child of the one half its index), one slot with a 16 x 16 region on each of the
// first 20 bones, and a 2 s looping animation keying every bone three times.
std::string skeletonJson() {
    std::string j = R"({"skeleton": {"spine": "3.8.99"}, "bones": [{"name": "b0"})";
    for (int i = 1; i < kBones; ++i)
        j += ",{\"name\": \"b" + std::to_string(i) + "\", \"parent\": \"b" + std::to_string(i / 2) + "\", \"x\": 6, \"rotation\": " +
             std::to_string(i * 7 % 90) + "}";
    j += "], \"slots\": [";
    for (int i = 0; i < kSlots; ++i)
        j += std::string(i ? "," : "") + "{\"name\": \"s" + std::to_string(i) + "\", \"bone\": \"b" + std::to_string(i) +
             "\", \"attachment\": \"part\"}";
    j += "], \"skins\": [{\"name\": \"default\", \"attachments\": {";
    for (int i = 0; i < kSlots; ++i)
        j += std::string(i ? "," : "") + "\"s" + std::to_string(i) + "\": {\"part\": {\"width\": 16, \"height\": 16, \"rotation\": 15}}";
    j += "}}], \"animations\": {\"move\": {\"bones\": {";
    for (int i = 0; i < kBones; ++i)
        j += std::string(i ? "," : "") + "\"b" + std::to_string(i) +
             "\": {\"rotate\": [{\"time\": 0, \"angle\": 0}, {\"time\": 1, \"angle\": 40, \"curve\": 0.25, \"c2\": 0, \"c3\": 0.75, \"c4\": 1}, {\"time\": 2, \"angle\": 0}],"
             " \"translate\": [{\"time\": 0}, {\"time\": 1, \"x\": 3, \"y\": 2}, {\"time\": 2}],"
             " \"scale\": [{\"time\": 0}, {\"time\": 1, \"x\": 1.2, \"y\": 0.9}, {\"time\": 2}]}";
    j += "}, \"slots\": {";
    for (int i = 0; i < kSlots; i += 4)
        j += std::string(i ? "," : "") + "\"s" + std::to_string(i) +
             "\": {\"color\": [{\"time\": 0, \"color\": \"ffffffff\"}, {\"time\": 2, \"color\": \"ff8080c0\"}]}";
    j += "}}}}";
    return j;
}

std::shared_ptr<SkeletonData> benchData() {
    auto atlas = Atlas::parse("parts.png\nsize: 16,16\nfilter: Nearest,Nearest\npart\n  xy: 0, 0\n  size: 16, 16\n", "bench.atlas");
    auto t = std::make_shared<Texture2D>(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) t->setPixel(x, y, {x / 16.0f, y / 16.0f, 0.5f, 1});
    atlas->pages()[0].texture = t;
    return SkeletonJson::read(skeletonJson(), "bench.skel", atlas);
}

void perSkeleton(benchmark::State& state) {
    state.counters["per_skeleton"] =
        benchmark::Counter(static_cast<double>(kSkeletons), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PoseUpdate(benchmark::State& state) {
    auto data = benchData();
    std::vector<std::unique_ptr<Skeleton>> skeletons;
    std::vector<std::unique_ptr<SkeletonTracks>> states;
    for (int i = 0; i < kSkeletons; ++i) {
        skeletons.push_back(std::make_unique<Skeleton>(data));
        states.push_back(std::make_unique<SkeletonTracks>(data));
        states.back()->setAnimation(0, "move", true);
        states.back()->update(0.013f * static_cast<float>(i)); // not all in step
    }
    for (auto _ : state) {
        for (int i = 0; i < kSkeletons; ++i) {
            states[i]->update(1 / 60.0f);
            states[i]->apply(*skeletons[i]);
            skeletons[i]->updateWorldTransform();
        }
        benchmark::DoNotOptimize(skeletons.front()->bones().back().worldX);
    }
    perSkeleton(state);
}
BENCHMARK(BM_PoseUpdate)->Unit(benchmark::kMicrosecond);

// The scene: a camera and 100 skeletons spread over the screen (a 10 x 10 grid), one skeleton unit a pixel.
void buildScene(bool withSkeletons) {
    core::Log::setStderr(false);
    Engine::instance().reset();
    Screen::setSize(1280, 720);
    SceneObject* cam = SceneObject::New("Main Camera");
    cam->transform()->setPosition({0, 0, -10});
    cam->AddComponent<Camera>(); // 72 pixels a world unit at 720 high
    if (!withSkeletons) return;
    auto data = benchData();
    for (int i = 0; i < kSkeletons; ++i) {
        SceneObject* o = SceneObject::New("Skeleton");
        o->transform()->setPosition({(i % 10 - 4.5f) * 1.7f, (i / 10 - 4.5f) * 0.95f, 0});
        auto* k = o->AddComponent<SkeletonAnimation>();
        k->unitsPerWorldUnit = 72;
        k->setSkeletonData(data);
        k->state()->setAnimation(0, "move", true);
        k->player.update(0.013f * static_cast<float>(i));
    }
}

void BM_EmptyFrame(benchmark::State& state) {
    buildScene(false);
    for (auto _ : state) benchmark::DoNotOptimize(Renderer::instance().render().pixels.data());
    Engine::instance().reset();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_DrawFrame(benchmark::State& state) {
    buildScene(true);
    for (auto _ : state) benchmark::DoNotOptimize(Renderer::instance().render().pixels.data());
    perSkeleton(state);
    Engine::instance().reset();
}
BENCHMARK(BM_DrawFrame)->Unit(benchmark::kMicrosecond);

// A whole frame's skeleton work: the engine's update (every skeleton's pose) and the drawing.
void BM_AnimateAndDrawFrame(benchmark::State& state) {
    buildScene(true);
    for (auto _ : state) {
        Engine::instance().tick(1 / 60.0);
        benchmark::DoNotOptimize(Renderer::instance().render().pixels.data());
    }
    perSkeleton(state);
    Engine::instance().reset();
}
BENCHMARK(BM_AnimateAndDrawFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
