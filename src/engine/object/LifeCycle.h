#pragma once
// The life cycle of behaviours, as game developers expect it:
//  - Awake once, when the behaviour is created on an object active in the hierarchy, or else when its object
//    first becomes active; then OnEnable if it is enabled.
//  - OnEnable / OnDisable whenever "enabled and active in the hierarchy" turns on or off.
//  - Start once, before the first Update, in the start step of the frame after the one it was enabled in
//    (or of the coming frame when enabled between frames).
//  - Update, LateUpdate and FixedUpdate each frame (fixed step) for started behaviours that are on.
//  - OnDestroy once, when a behaviour that woke is destroyed (with its object, or alone).
// Destroy is deferred to the end of the frame (or after a delay) and takes the object's children with it.
// Every call into game code is guarded: an exception is logged with what failed, and the frame goes on.
//
// Objects destroyed during a frame keep their memory until the frame ends, so the engine's own lists and
// the frame's callers never see freed memory; everyone else already sees them missing.
#include <cstdint>
#include <memory>
#include <string>

#include "core/Log.h"

namespace hearth::core {
class Object;
}

namespace hearth::engine {

class Behaviour;
class Component;
class EngineObject;
class Scene;
class SceneObject;

class LifeCycle {
public:
    // Destroys a scene object (with its children), a component or an asset at the end of the frame, or once
    // `delay` seconds of scaled time have passed. Null or missing objects are ignored; a transform cannot be
    // destroyed alone.
    static void Destroy(EngineObject* object, double delay = 0);
    // Destroys now, with OnDisable and OnDestroy.
    static void DestroyImmediate(EngineObject* object);
    static void destroyObjectNow(SceneObject& object);
    // Destroys now as destroyObjectNow does, except that an object that is (still, after its OnDestroy calls) a
    // root of `scene` stays in the scene's root list, destroyed, for the scene to sweep out in one pass: a whole
    // scene going is linear in its objects. True when it stayed.
    static bool destroyRootInPlace(SceneObject& object, const Scene& scene);
    static void destroyComponentNow(Component& component);
    // Drops a tree without any life-cycle call (a tree that never went live, or a teardown that must end).
    static void discard(SceneObject& object);

    // The frame's steps.
    static void runFixedUpdate();
    static void runStart();
    static void runUpdate();
    static void runLateUpdate();
    static void runDeferredDestroys();
    static void sendPause(bool paused);
    static void sendFocus(bool focused);
    // Frees the objects destroyed so far (end of the frame).
    static void releaseGraveyard();
    static void reset();

    // Behaviours that are on (enabled and active) now.
    static std::size_t activeBehaviourCount();

    // For scene objects and behaviours.
    static void activate(Behaviour& b);   // its object is active: Awake once, then OnEnable when enabled
    static void deactivate(Behaviour& b); // its object went inactive: OnDisable, its routines stop
    static void enable(Behaviour& b);
    static void disable(Behaviour& b);
    static void bury(std::shared_ptr<core::Object> object);

    // Runs `f` and logs whatever escapes it as "<step> of <component> failed: <what>".
    template <class F> static void guard(const char* step, const Component& c, F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            report(step, c, e.what());
        } catch (...) {
            report(step, c, "unknown exception");
        }
    }

private:
    static void report(const char* step, const Component& c, const char* what);
    static void callOnDestroy(SceneObject& o);
    static void markGone(SceneObject& o);
    static bool destroyTree(SceneObject& o, const Scene* inPlace);
    static void compactOn();
    template <class F> static void forEachOn(const char* step, std::uint8_t callback, F&& f);
};

} // namespace hearth::engine
