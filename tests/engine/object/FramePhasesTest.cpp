// The profiler's parts of a frame: which part each step of the engine's frame counts for, nesting, and
// nothing marked while measuring is off.
#include "../SceneTestSupport.h"

#include "engine/object/FramePhases.h"

namespace scenetest {
namespace {

using Lines = std::vector<std::string>;

struct FramePhasesTest : EngineFixture {
    void TearDown() override {
        // Measuring is switched on for the whole process, so it is stopped even after a failed
        // test and cannot leak into the next one.
        FramePhases::stop();
        EngineFixture::TearDown();
    }
    // Writes the step with the part that is current at that very moment, as in "Update:scripts".
    static void note(const char* step) { journal().push_back(std::string(step) + ":" + FramePhases::name(FramePhases::current())); }
};

TEST_F(FramePhasesTest, EachStepOfAFrameRunsInItsPart) {
    auto& engine = Engine::instance();
    engine.addHook(Engine::Phase::PlatformEvents, [] { note("platform hook"); });
    engine.addHook(Engine::Phase::TransportPump, [] { note("pump hook"); });
    engine.addHook(Engine::Phase::Tweens, [] { note("tween hook"); });
    engine.addHook(Engine::Phase::Render, [] { note("render hook"); });
    Recorder* r = addRecorder(SceneObject::New("A"), "A");
    r->onStart = [](Recorder&) { note("Start"); };
    r->onUpdate = [](Recorder&) {
        note("Update");
        // The scope lasts until the end of the lambda and then returns to the scripts part, which
        // LateUpdate shows below.
        FramePhases::Scope ui(FramePhases::UI); // a part inside another, then back
        note("nested");
    };
    r->onLateUpdate = [](Recorder&) { note("LateUpdate"); };
    // Drops the Awake and OnEnable lines from setting up the recorder.
    takeJournal();

    FramePhases::start();
    // Starting alone does not enter a part; only a running frame does, and it must leave again
    // when it ends.
    EXPECT_EQ(FramePhases::current(), FramePhases::Outside);
    tick();
    EXPECT_EQ(FramePhases::current(), FramePhases::Outside);
    Lines want{"platform hook:platform events", "pump hook:network pump", "Start:scripts", "Update:scripts",
               "nested:UI", "tween hook:tweens", "LateUpdate:scripts", "render hook:render"};
    // The recorder also writes its own lines, such as "A:Update". They are left out, so that only
    // those from note() are compared.
    Lines got;
    for (const std::string& line : takeJournal())
        if (line.find(':') != std::string::npos && line.find("A:") != 0) got.push_back(line);
    EXPECT_EQ(got, want);
    // Durations vary from run to run, so only the fact that some time was booked can be checked.
    for (auto p : {FramePhases::PlatformEvents, FramePhases::Scripts, FramePhases::UI, FramePhases::Render, FramePhases::Engine})
        EXPECT_GT(FramePhases::seconds(p), 0) << FramePhases::name(p);
    // Nothing in this frame enters that part, so its total stays at exactly zero.
    EXPECT_EQ(FramePhases::seconds(FramePhases::Beats), 0);
}

TEST_F(FramePhasesTest, NothingIsMarkedOrTimedWhileOff) {
    Recorder* r = addRecorder(SceneObject::New("A"), "A");
    r->onUpdate = [](Recorder&) { note("Update"); };
    takeJournal();
    FramePhases::start(); // zero totals, then off
    FramePhases::stop();
    tick();
    Lines got;
    for (const std::string& line : takeJournal())
        if (line.find("Update:") == 0) got.push_back(line);
    // Even within a frame the current part keeps its resting value, so the marking costs nothing
    // while off.
    EXPECT_EQ(got, Lines{"Update:outside frames"});
    EXPECT_EQ(FramePhases::seconds(FramePhases::Scripts), 0);
}

} // namespace
} // namespace scenetest
