#pragma once
// Shared by the engine-core tests: a fixture that gives each test a clean engine and collects error log
// lines, and a behaviour that records its life-cycle calls into a journal.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/Object.h"
#include "core/Value.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Engine.h"
#include "engine/scene/SceneObject.h"

namespace scenetest {

using namespace hearth;
using namespace hearth::engine;

// One line per life-cycle call: "<tag>:<call>".
std::vector<std::string>& journal();
// The journal lines since the last call, then starts afresh.
std::vector<std::string> takeJournal();
// Recorders whose "probe" field was set, so a test can see what became of components built out of sight.
std::vector<core::ObjectRef>& probed();

class Recorder : public Behaviour {
public:
    std::string tag = "R";
    // Optional actions for a test to hook into a call.
    std::function<void(Recorder&)> onAwake, onStart, onUpdate, onLateUpdate, onDestroy;
    // Fields for prefab and copy tests.
    double speed = 0;
    core::Color tint;
    core::Vector3 offset;
    core::ObjectRef target;
    std::vector<core::Value> items;

protected:
    void note(const char* call) { journal().push_back(tag + ":" + call); }
    void Awake() override {
        note("Awake");
        if (onAwake) onAwake(*this);
    }
    void OnEnable() override { note("OnEnable"); }
    void Start() override {
        note("Start");
        if (onStart) onStart(*this);
    }
    void Update() override {
        note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override {
        note("LateUpdate");
        if (onLateUpdate) onLateUpdate(*this);
    }
    void FixedUpdate() override { note("FixedUpdate"); }
    void OnDisable() override { note("OnDisable"); }
    void OnDestroy() override {
        note("OnDestroy");
        if (onDestroy) onDestroy(*this);
    }
    void OnApplicationPause(bool paused) override { note(paused ? "Pause" : "Resume"); }
    void OnApplicationFocus(bool focused) override { note(focused ? "Focus" : "Unfocus"); }
};

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The tag is set before the component is added, so that an Awake at once is journaled under it.
    static Recorder* addRecorder(SceneObject* o, std::string tag, bool enabled = true) {
        auto r = std::make_shared<Recorder>();
        r->tag = std::move(tag);
        r->setEnabled(enabled);
        return static_cast<Recorder*>(o->addComponent(std::move(r)));
    }
    void tick(double dt = 0.02) { Engine::instance().tick(dt); }
    // Error lines logged since the test began.
    std::vector<std::string> errors;

private:
    int sink_ = 0;
};

} // namespace scenetest
