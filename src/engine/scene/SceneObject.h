#pragma once
// An object of a scene: a name, an active flag, ordered components of which the first is always its transform,
// and its children. Scene objects are made by the engine (New, Instantiate, prefab and scene loads) and owned
// by their scene (a root) or their parent; everyone else holds them weakly.
//
// An object is active in the hierarchy when it and all its ancestors are active and it lives in a loaded
// scene. Objects that are still being built (from a prefab, or as a copy) live in no scene yet: they are
// inactive, and their behaviours wake only when the finished tree is placed.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/object/Component.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Transform.h"

namespace hearth::core {
class ClassInfo;
}

namespace hearth::engine {

class Scene;

class SceneObject : public EngineObject {
    struct Key {
        explicit Key() = default;
    };

public:
    SceneObject(Key, std::string name);

    // A new object at the root of the active scene.
    static SceneObject* New(std::string name = "New Object");
    // The first active object with this name, in the open scenes in load order, then the kept objects. A
    // name with '/' is a path: "A/B" is the child "B" of an active object "A"; "/A/B" starts at a root.
    static SceneObject* Find(std::string_view nameOrPath);
    // A new object outside every scene, for whoever builds a tree before placing it (prefabs, copies).
    static std::shared_ptr<SceneObject> createDetached(std::string name);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activating runs Awake (once) and OnEnable for the behaviours of every object that becomes active in
    // the hierarchy; deactivating runs OnDisable and stops their routines.
    void SetActive(bool on);

    Transform* transform() const { return transform_; }
    // Null while the object is being built.
    Scene* scene() const { return scene_; }
    SceneObject* parent() const { return parent_; }
    const std::vector<std::shared_ptr<SceneObject>>& children() const { return children_; }
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
    // "Root/Panel/Label".
    std::string path() const;
    int siblingIndex() const;
    void setSiblingIndex(int index); // -1: last

    // Adds a component. On an object active in the hierarchy a behaviour wakes at once (Awake, then OnEnable
    // when enabled); elsewhere it wakes when the object first becomes active. Adding a RectTransform replaces
    // the transform (keeping the object where it is); adding a Transform returns the existing one.
    template <class T> T* AddComponent();
    // By registered class name: the class's constructor makes it. Fails for an unknown name, a class that is
    // no component, or one without a constructor taking no arguments.
    Component* AddComponent(std::string_view typeName);
    // Adopts a component made elsewhere (by the type registry, or by hand).
    Component* addComponent(std::shared_ptr<Component> component);

    // Lookups by registered class name ("Image" or "Engine.Image"); an unknown name finds nothing.
    Component* GetComponent(std::string_view typeName) const;
    std::vector<Component*> GetComponents(std::string_view typeName) const;
    // This object, then its descendants depth first; inactive objects only when asked.
    Component* GetComponentInChildren(std::string_view typeName, bool includeInactive = false) const;
    // This object, then its ancestors.
    Component* GetComponentInParent(std::string_view typeName) const;
    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    // The registered class that a component type name stands for, or null.
    static const core::ClassInfo* componentClass(std::string_view typeName);

private:
    friend class Transform;
    friend class Scene;
    friend class SceneManager;
    friend class LifeCycle;
    friend class Instantiator;

    RectTransform* addRectTransform();
    // Moves the object under `parent` (null: root of its scene); life-cycle calls wait for refreshActive().
    void reparent(SceneObject* parent);
    void setSceneRecursive(Scene* scene);
    // Brings "active in hierarchy" up to date for this object and its subtree, then runs the life-cycle
    // calls of every object whose state changed.
    void refreshActive();
    static void refreshTrees(const std::vector<SceneObject*>& roots);
    void collectChanges(std::vector<SceneObject*>& changed);
    bool computeActive() const;
    std::shared_ptr<SceneObject> self();
    std::vector<std::shared_ptr<SceneObject>>* siblings();
    template <class F> const SceneObject* findDepthFirst(F&& match, bool includeInactive) const;

    Scene* scene_ = nullptr;
    SceneObject* parent_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::shared_ptr<SceneObject>> children_;
    std::vector<std::shared_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroying_ = false;
};

template <class T> T* SceneObject::AddComponent() {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent<T>: T must be a component");
    if constexpr (std::is_same_v<T, RectTransform>) {
        return addRectTransform();
    } else if constexpr (std::is_same_v<T, Transform>) {
        return transform_;
    } else {
        static_assert(!std::is_base_of_v<Transform, T>, "only Transform and RectTransform are transforms");
        return static_cast<T*>(addComponent(std::make_shared<T>()));
    }
}

template <class T> T* SceneObject::GetComponent() const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) return t;
    return nullptr;
}

template <class T> std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) out.push_back(t);
    return out;
}

template <class F> const SceneObject* SceneObject::findDepthFirst(F&& match, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (match(*this)) return this;
    for (const auto& child : children_)
        if (const SceneObject* found = child->findDepthFirst(match, includeInactive)) return found;
    return nullptr;
}

template <class T> T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    T* result = nullptr;
    findDepthFirst([&](const SceneObject& o) { return (result = o.GetComponent<T>()) != nullptr; }, includeInactive);
    return result;
}

template <class T> T* SceneObject::GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <class T> T* Component::GetComponent() const {
    return sceneObject_ ? sceneObject_->GetComponent<T>() : nullptr;
}

} // namespace hearth::engine
