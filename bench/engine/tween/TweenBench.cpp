// What a frame of tweens costs: 10,000 running local moves with an ease updated in one frame, per tween,
// beside a plain loop that does the same work by hand (advance the time, take the fraction, evaluate the
// same ease, write the same position to the same transforms).
#include <benchmark/benchmark.h>

#include <vector>

#include "core/Log.h"
#include "core/Weak.h"
#include "engine/object/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"

using namespace hearth;
using namespace hearth::engine;

namespace {

constexpr int kTweens = 10000;
constexpr double kFrame = 1.0 / 60;
// Long enough that no tween completes while the benchmark runs.
constexpr float kDuration = 1e6f;

std::vector<Transform*> makeObjects() {
    Engine::instance().reset();
    std::vector<Transform*> out;
    out.reserve(kTweens);
    for (int i = 0; i < kTweens; ++i) out.push_back(SceneObject::New("mover")->transform());
    return out;
}

core::Vector3 endOf(int i) { return {static_cast<float>(i % 100), static_cast<float>(i / 100), 0}; }

void BM_TweenFrame(benchmark::State& state) {
    const std::vector<Transform*> objects = makeObjects();
    for (int i = 0; i < kTweens; ++i) TransformTweens::localMove(objects[static_cast<std::size_t>(i)], endOf(i), kDuration)->setEase(Ease::OutQuad);
    Tweens::update(kFrame, kFrame); // every tween starts (reads its start value) outside the timing
    for (auto _ : state) Tweens::update(kFrame, kFrame);
    state.counters["tweens"] = static_cast<double>(Tweens::activeCount());
    Engine::instance().reset();
}
BENCHMARK(BM_TweenFrame)->Unit(benchmark::kMicrosecond);

struct PlainMove {
    core::Weak<Transform> transform;
    core::Vector3 start, change;
    double elapsed;
    double duration;
    Ease ease;
};

void BM_PlainEaseLoop(benchmark::State& state) {
    const std::vector<Transform*> objects = makeObjects();
    std::vector<PlainMove> moves;
    moves.reserve(kTweens);
    for (int i = 0; i < kTweens; ++i) {
        Transform* t = objects[static_cast<std::size_t>(i)];
        moves.push_back({core::Weak<Transform>(t), t->localPosition(), endOf(i) - t->localPosition(), 0, kDuration, Ease::OutQuad});
    }
    for (auto _ : state) {
        for (PlainMove& m : moves) {
            Transform* t = m.transform.get(); // the same care: never write to an object that is gone
            if (!t) continue;
            m.elapsed += kFrame;
            const float e = Easing::evaluate(m.ease, static_cast<float>(m.elapsed / m.duration));
            t->setLocalPosition(m.start + m.change * e);
        }
        benchmark::ClobberMemory();
    }
    Engine::instance().reset();
}
BENCHMARK(BM_PlainEaseLoop)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    core::Log::setStderr(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
