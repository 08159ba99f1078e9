#pragma once
// Copies of live objects and instances of prefabs. A copy is deep: the whole tree under the original, each
// component made anew through the type registry (the same class) with every readable and writable field
// copied, and references to objects inside the copied tree pointing at their copies. The copy is named
// "<name>(Clone)"; it goes under `parent`, or to the root of the active scene, keeping its local position,
// rotation and scale. Its behaviours wake during the call when it lands active.
#include <memory>

namespace hearth::engine {

class Component;
class EngineObject;
class PrefabAsset;
class SceneObject;
class Transform;

class Instantiator {
public:
    static SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr);
    // Copies the component's whole object; returns the copy's matching component.
    static Component* Instantiate(const Component& original, Transform* parent = nullptr);
    static SceneObject* Instantiate(const PrefabAsset& prefab, Transform* parent = nullptr);
    // Whichever of the above `original` is (the scripts' Object.Instantiate).
    static EngineObject* Instantiate(const EngineObject& original, Transform* parent = nullptr);

    // Places a tree that is still being built under `parent` (or at the root of the active scene), where
    // its behaviours wake.
    static SceneObject* place(std::shared_ptr<SceneObject> tree, Transform* parent);
};

} // namespace hearth::engine
