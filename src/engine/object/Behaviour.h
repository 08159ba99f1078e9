#pragma once
// A component with an enabled flag and the life-cycle calls that the engine makes at fixed moments of a frame
// (see LifeCycle.h for when each one runs). Game code derives from it and overrides what it needs; routines
// (Routine.h) are started on a behaviour and live no longer than it does.
#include "engine/object/Component.h"
#include "engine/object/Routine.h"

namespace hearth::engine {

class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    // Turning a behaviour off runs OnDisable at once (when its object is active), turning it on OnEnable.
    void setEnabled(bool on);
    // Enabled, and its scene object active in the hierarchy: the behaviour receives Update and friends.
    bool isActiveAndEnabled() const;

    // Starts a routine: its first step runs inside this call, up to its first wait. Fails when the scene
    // object is inactive (an inactive object runs no routines) or the behaviour was destroyed.
    RoutineHandle StartRoutine(Routine routine);
    // Stops a routine of this behaviour; it is never resumed again and its frame is destroyed. A handle of a
    // routine that already ended (or of another behaviour) is ignored.
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}

private:
    friend class LifeCycle;
    friend class RoutineScheduler;

    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyCalled_ = false;
    long startAfterFrame_ = 0; // Start waits for a frame after this one
    int listIndex_ = -1;  // slot in the life-cycle list while enabled and active ("on")
    int routineCount_ = 0; // live routines started on this behaviour
};

} // namespace hearth::engine
