#pragma once
// Runs routines: starts them on their behaviour, parks each at its wait and resumes it at the wait's moment of
// the frame. The frame loop calls runFixedStep() after each fixed step's FixedUpdate, runFrame() after Update
// (next frame, seconds, unscaled seconds, async operations) and runEndOfFrame() after rendering.
//
// A routine waiting for a nested routine resumes as soon as that one ends, in the same step. A routine stops
// for good when stopped by handle, when its behaviour is destroyed or its scene object deactivated: its frame
// is destroyed (locals run their destructors) and it is never resumed. A routine that throws is logged and
// ends; a routine waiting for it then goes on.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/object/Routine.h"

namespace hearth::engine {

class Behaviour;

struct RoutineState {
    enum class List : std::uint8_t { None, Frame, Fixed, EndOfFrame };

    Routine::Frame frame;
    Behaviour* owner = nullptr;
    std::uint64_t id = 0;
    WaitKind wait = WaitKind::None;
    List list = List::None;
    bool running = false;       // inside a step now
    bool stopRequested = false; // stopped while running: ended as soon as the step returns
    bool dead = false;          // stopped; only a wait list still points here
    long frameAtWait = 0;
    double until = 0;
    std::shared_ptr<AsyncOperation> opKeep;
    AsyncOperation* op = nullptr;
    RoutineState* parent = nullptr; // waits for this one to end
    RoutineState* child = nullptr;  // this one waits for it
};

class RoutineScheduler {
public:
    static RoutineScheduler& instance();

    RoutineHandle start(Behaviour& owner, Routine routine);
    void stop(Behaviour& owner, RoutineHandle handle);
    void stopAll(Behaviour& owner);
    // True while the routine has neither ended nor been stopped.
    bool isRunning(RoutineHandle handle) const { return live_.count(handle.id) != 0; }
    // Routines alive now.
    std::size_t count() const { return live_.size(); }

    void runFixedStep();
    void runFrame();
    void runEndOfFrame();
    // Destroys every routine without resuming it (the engine's reset).
    void reset();

    // For the awaiters in Routine.h.
    void park(RoutineState& s, Wait w);
    void parkAsync(RoutineState& s, std::shared_ptr<AsyncOperation> keep, AsyncOperation* op);
    // Starts `child` on the parent's behaviour; true when it already ended within its first step.
    bool startNested(RoutineState& parent, Routine::Frame child);

private:
    RoutineScheduler() = default;
    RoutineState* create(Behaviour& owner, Routine::Frame frame);
    void resume(RoutineState* s);
    void finish(RoutineState* s);
    void kill(RoutineState* s);
    void runList(std::vector<RoutineState*>& list, bool checkReady);
    static bool ready(const RoutineState& s);

    std::uint64_t nextId_ = 1;
    std::unordered_map<std::uint64_t, RoutineState*> live_;
    std::vector<RoutineState*> frameList_, fixedList_, endList_, scratch_;
};

} // namespace hearth::engine
