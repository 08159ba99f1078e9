#pragma once
// A part of a scene object. Components are owned by their scene object; everyone else holds them weakly and
// sees them "missing" once destroyed. Components share their object's name.
//
// GetComponent<T>() and friends are defined in SceneObject.h: include it to use them.
#include <string>
#include <string_view>

#include "engine/object/EngineObject.h"

namespace hearth::engine {

class SceneObject;
class Transform;

class Component : public EngineObject {
public:
    Component() = default;

    // The object this component is part of; set when the component is added and kept after it is destroyed,
    // so that a component being torn down can still say where it lived.
    SceneObject& sceneObject() const { return *sceneObject_; }
    SceneObject* sceneObjectPtr() const { return sceneObject_; }
    Transform* transform() const;
    const std::string& name() const;

    // Looks on the same scene object. A type name is a registered class name ("Image", "Engine.Image"); an
    // unknown name finds nothing.
    Component* GetComponent(std::string_view typeName) const;
    Component* GetComponentInChildren(std::string_view typeName, bool includeInactive = false) const;
    template <class T> T* GetComponent() const;

    // The registered class name of this component's type, or its C++ name when the type is not registered.
    std::string typeName() const;
    // "\"Player\" (Mover)": the object's name and the component's type, for log lines and errors.
    std::string describe() const;

private:
    friend class SceneObject;
    friend class LifeCycle;
    void markGone() { markDestroyed(); }

    SceneObject* sceneObject_ = nullptr;
};

} // namespace hearth::engine
