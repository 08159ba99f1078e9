#include "engine/object/Engine.h"

#include <cmath>
#include <string>

#include "core/Error.h"
#include "core/Log.h"
#include "engine/asset/Bundle.h"
#include "engine/asset/Package.h"
#include "engine/object/FramePhases.h"
#include "engine/object/LifeCycle.h"
#include "engine/object/MainQueue.h"
#include "engine/object/RoutineScheduler.h"
#include "engine/object/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/GUIUtility.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/HostMessages.h"
#include "engine/platform/Input.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Screen.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/Tweens.h"

namespace hearth::engine {

namespace {
const char* phaseName(Engine::Phase p) {
    switch (p) {
    case Engine::Phase::PlatformEvents: return "platform events";
    case Engine::Phase::TransportPump: return "transport pump";
    case Engine::Phase::Tweens: return "tweens";
    case Engine::Phase::Render: return "render";
    }
    return "?";
}

// The part of the frame each hook phase is, for the profiler.
FramePhases::Phase framePhaseOf(Engine::Phase p) {
    switch (p) {
    case Engine::Phase::PlatformEvents: return FramePhases::PlatformEvents;
    case Engine::Phase::TransportPump: return FramePhases::NetworkPump;
    case Engine::Phase::Tweens: return FramePhases::Tweens;
    case Engine::Phase::Render: return FramePhases::Render;
    }
    return FramePhases::Engine;
}

// The engine's own steps catch what game code throws; this is the last net for a fault of the engine itself,
// so that one bad step cannot end the frame loop.
template <class F> void step(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        core::Log::error(std::string("frame step ") + what + " failed: " + e.what());
    } catch (...) {
        core::Log::error(std::string("frame step ") + what + " failed: unknown exception");
    }
}

constexpr double kTimeSlack = 1e-9;
} // namespace

Engine& Engine::instance() {
    static Engine engine;
    return engine;
}

int Engine::addHook(Phase phase, std::function<void()> fn) {
    const int id = nextHookId_++;
    hooks_.push_back({id, phase, std::move(fn), false});
    return id;
}

void Engine::removeHook(int id) {
    for (Hook& h : hooks_)
        if (h.id == id) h.removed = true;
    if (hookPasses_ == 0) std::erase_if(hooks_, [](const Hook& h) { return h.removed; });
}

void Engine::runHooks(Phase phase) {
    FramePhases::Scope part(framePhaseOf(phase));
    ++hookPasses_;
    // Hooks added while the phase runs wait for its next run.
    const std::size_t n = hooks_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (hooks_[i].removed || hooks_[i].phase != phase) continue;
        const std::function<void()> fn = hooks_[i].fn; // the hook may remove itself while it runs
        try {
            fn();
        } catch (const std::exception& e) {
            core::Log::error(std::string("engine hook (") + phaseName(phase) + ") failed: " + e.what());
        } catch (...) {
            core::Log::error(std::string("engine hook (") + phaseName(phase) + ") failed: unknown exception");
        }
    }
    if (--hookPasses_ == 0) std::erase_if(hooks_, [](const Hook& h) { return h.removed; });
}

void Engine::runFixedSteps() {
    const double fixed = Time::fixedDeltaTime;
    if (!(fixed > 0)) return;
    fixedAccumulator_ += Time::deltaTime;
    int steps = 0;
    while (fixedAccumulator_ + kTimeSlack >= fixed) {
        if (steps == kMaxFixedStepsPerFrame) {
            fixedAccumulator_ = std::fmod(fixedAccumulator_, fixed);
            break;
        }
        fixedAccumulator_ -= fixed;
        ++steps;
        // Inside a fixed step the frame's delta is the fixed one, as FixedUpdate code expects.
        const double frameDelta = Time::deltaTime;
        Time::fixedTime += fixed;
        Time::deltaTime = fixed;
        Time::inFixedStep = true;
        FramePhases::Scope part(FramePhases::Scripts);
        step("FixedUpdate", [] { LifeCycle::runFixedUpdate(); });
        step("fixed-step routines", [] { RoutineScheduler::instance().runFixedStep(); });
        Time::inFixedStep = false;
        Time::deltaTime = frameDelta;
    }
}

void Engine::tick(double dt) {
    if (inFrame_) throw core::Error("Engine::tick: a frame is already running");
    if (!(dt >= 0) || !std::isfinite(dt)) throw core::Error("Engine::tick: the frame time must be a finite number >= 0");
    inFrame_ = true;
    struct FrameEnd {
        bool& flag;
        ~FrameEnd() { flag = false; }
    } frameEnd{inFrame_};

    ++Time::frameCount;
    Time::unscaledDeltaTime = dt;
    Time::deltaTime = dt * Time::timeScale;
    Time::time += Time::deltaTime;
    Time::unscaledTime += dt;
    Time::realtimeSinceStartup += dt;

    // The profiler's parts of the frame: the engine's own steps, except the behaviours' callbacks and the
    // routines (the scripts) and the hooks (each its own part).
    FramePhases::Scope frame(FramePhases::Engine);
    Input::beginFrame();
    runHooks(Phase::PlatformEvents);
    runHooks(Phase::TransportPump);
    step("main-thread queue", [] { MainQueue::runPending(); });
    runFixedSteps();
    step("Start", [] {
        FramePhases::Scope part(FramePhases::Scripts);
        LifeCycle::runStart();
    });
    step("Update", [] {
        FramePhases::Scope part(FramePhases::Scripts);
        LifeCycle::runUpdate();
    });
    step("routines", [] {
        FramePhases::Scope part(FramePhases::Scripts);
        RoutineScheduler::instance().runFrame();
    });
    runHooks(Phase::Tweens);
    step("LateUpdate", [] {
        FramePhases::Scope part(FramePhases::Scripts);
        LifeCycle::runLateUpdate();
    });
    runHooks(Phase::Render);
    step("end-of-frame routines", [] {
        FramePhases::Scope part(FramePhases::Scripts);
        RoutineScheduler::instance().runEndOfFrame();
    });
    step("deferred destroys", [] { LifeCycle::runDeferredDestroys(); });
    step("release", [] { LifeCycle::releaseGraveyard(); });
}

void Engine::pause(bool paused) {
    paused_ = paused;
    LifeCycle::sendPause(paused);
}

void Engine::focus(bool focused) {
    focused_ = focused;
    LifeCycle::sendFocus(focused);
}

void Engine::requestQuit(int exitCode) {
    if (quitRequested_) return;
    quitRequested_ = true;
    exitCode_ = exitCode;
}

void Engine::reset() {
    if (inFrame_) throw core::Error("Engine::reset: not from inside a frame");
    Tweens::reset();
    SceneManager::reset();
    RoutineScheduler::instance().reset();
    LifeCycle::reset();
    hooks_.clear();
    hookPasses_ = 0;
    paused_ = false;
    focused_ = true;
    quitRequested_ = false;
    exitCode_ = 0;
    fixedAccumulator_ = 0;
    Time::reset();
    Input::reset();
    // What the app sets up at start and tests change: the application's paths and handlers, the screen and
    // the layout root, the open bundles and packages, and the preferences store.
    Application::reset();
    Screen::reset();
    RectTransform::setScreenSize({static_cast<float>(Screen::kDefaultWidth), static_cast<float>(Screen::kDefaultHeight)});
    RectTransform::setRootArea(nullptr);
    Bundle::unloadAll(true);
    Package::closeAll();
    Preferences::close();
    QualitySettings::reset();
    RenderSettings::reset();
    GUIUtility::reset();
    HostBridge::reset();
    HostMessages::reset();
}

} // namespace hearth::engine
