#pragma once
// The frame loop. One tick runs one whole frame, in this order:
//   Input::beginFrame() → platform-event hooks → transport-pump hooks → MainQueue::runPending() →
//   fixed steps (each: FixedUpdate, then routines waiting for the fixed step) → Start of new behaviours →
//   Update → routines (next frame, seconds, unscaled seconds, async operations) → tween hooks → LateUpdate →
//   render hooks → routines waiting for the end of the frame → deferred destroys.
// Fixed steps of Time::fixedDeltaTime are taken from the accumulated scaled time, at most
// kMaxFixedStepsPerFrame per frame (a long frame drops the rest rather than spiralling). An exception that
// escapes any callback (a behaviour, a routine step, a hook) is logged with what failed; the frame goes on.
#include <functional>
#include <vector>

namespace hearth::engine {

class Engine {
public:
    static constexpr int kMaxFixedStepsPerFrame = 10;

    static Engine& instance();

    enum class Phase { PlatformEvents, TransportPump, Tweens, Render };
    int addHook(Phase phase, std::function<void()> fn); // hooks run in the order added
    void removeHook(int id);

    // Runs one whole frame of `unscaledDeltaSeconds` (>= 0). Not from inside a frame.
    void tick(double unscaledDeltaSeconds);
    bool inFrame() const { return inFrame_; }

    // Application pause/resume and focus events: every active behaviour hears them at once.
    void pause(bool paused);
    void focus(bool focused);
    bool paused() const { return paused_; }
    bool focused() const { return focused_; }

    // Scripts or the host asked to exit; the first request's code stands.
    void requestQuit(int exitCode);
    bool quitRequested() const { return quitRequested_; }
    int exitCode() const { return exitCode_; }

    // A clean engine, for tests: destroys every object and scene, routine and hook, restarts time and input,
    // and puts back what the app sets at start (application paths and handlers, screen and layout size),
    // unloading every bundle and closing the packages and the preferences store. The lists the engine keeps
    // of its components (enabled cameras, canvases, colliders, renderer parts, ignored collider pairs) hold
    // weak handles and forget destroyed members by themselves. Build settings (Settings) are configuration,
    // not engine state, and stay.
    void reset();

private:
    Engine() = default;
    struct Hook {
        int id;
        Phase phase;
        std::function<void()> fn;
        bool removed;
    };
    void runHooks(Phase phase);
    void runFixedSteps();

    std::vector<Hook> hooks_;
    int nextHookId_ = 1;
    int hookPasses_ = 0;
    bool inFrame_ = false;
    bool paused_ = false;
    bool focused_ = true;
    bool quitRequested_ = false;
    int exitCode_ = 0;
    double fixedAccumulator_ = 0;
};

} // namespace hearth::engine
