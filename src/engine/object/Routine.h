#pragma once
// Routines: work spread over frames, written as C++20 coroutines that return engine::Routine.
//
//   Routine LoadCo(std::string name, core::CallableRef done) {
//       auto op = SceneManager::LoadSceneAsync(name);
//       co_await op;                 // until the operation completes
//       co_await seconds(0.5);       // half a second of scaled game time
//       co_await FadeCo();           // a nested routine, started on the same behaviour
//       done->call();
//   }
//   behaviour.StartRoutine(LoadCo("main", cb));
//
// A routine does nothing until a behaviour starts it; its first step then runs inside StartRoutine. Each wait
// resumes it at its own moment of the frame (Engine.h lists them). Parameters are taken by value: a routine
// outlives the call that made it, so references and lambda captures would dangle.
//
// Only the waits below can be awaited; each is resumed by the engine's scheduler (RoutineScheduler.h).
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>

#include "engine/object/AsyncOperation.h"

namespace hearth::engine {

struct RoutineState;

// Names a started routine for StopRoutine; zero names none.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

enum class WaitKind : std::uint8_t { None, NextFrame, Seconds, RealSeconds, FixedStep, EndOfFrame, Async, Nested };

// What a routine waits for.
struct Wait {
    WaitKind kind = WaitKind::NextFrame;
    double seconds = 0;
};

// Until the routine step of the next frame.
inline Wait nextFrame() { return {WaitKind::NextFrame, 0}; }
// Until `t` seconds of scaled game time have passed (at least until the next frame).
inline Wait seconds(double t) { return {WaitKind::Seconds, t}; }
// Until `t` seconds of unscaled time have passed (at least until the next frame).
inline Wait realSeconds(double t) { return {WaitKind::RealSeconds, t}; }
// Until after the next fixed step's FixedUpdate.
inline Wait fixedStep() { return {WaitKind::FixedStep, 0}; }
// Until the end of the frame, after rendering (of this frame when waited for before that point).
inline Wait endOfFrame() { return {WaitKind::EndOfFrame, 0}; }

class Routine {
public:
    struct promise_type;
    using Frame = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Frame frame) : frame_(frame) {}
    Routine(Routine&& o) noexcept : frame_(o.frame_) { o.frame_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    // A routine that was never started is simply dropped (its frame destroyed, its body never run).
    ~Routine();

    // False once started (the scheduler owns the frame then) or moved from.
    bool valid() const { return static_cast<bool>(frame_); }
    Frame release() {
        Frame f = frame_;
        frame_ = {};
        return f;
    }

private:
    Frame frame_;
};

namespace detail {

struct WaitAwaiter {
    Wait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

struct NestedAwaiter {
    Routine::Frame child;
    explicit NestedAwaiter(Routine::Frame f) : child(f) {}
    NestedAwaiter(NestedAwaiter&& o) noexcept : child(o.child) { o.child = {}; }
    ~NestedAwaiter();
    bool await_ready() const noexcept { return !child; }
    // False when the nested routine finished within its first step: the caller goes straight on.
    bool await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};

struct AsyncAwaiter {
    std::shared_ptr<AsyncOperation> keep; // keeps a shared operation alive while waited for
    AsyncOperation* op;
    bool await_ready() const noexcept { return op == nullptr || op->isDone(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};

} // namespace detail

struct Routine::promise_type {
    RoutineState* state = nullptr; // set by the scheduler when the routine starts
    std::exception_ptr error;

    Routine get_return_object() noexcept { return Routine(Frame::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }

    detail::WaitAwaiter await_transform(Wait w) const noexcept { return {w}; }
    detail::NestedAwaiter await_transform(Routine&& r) const noexcept { return detail::NestedAwaiter(r.release()); }
    detail::NestedAwaiter await_transform(Routine& r) const noexcept { return detail::NestedAwaiter(r.release()); }
    detail::AsyncAwaiter await_transform(AsyncOperation& op) const;
    detail::AsyncAwaiter await_transform(const std::shared_ptr<AsyncOperation>& op) const noexcept {
        return {op, op.get()};
    }
};

} // namespace hearth::engine
