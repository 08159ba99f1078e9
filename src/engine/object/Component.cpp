/*
 * Answers a component's questions about itself by passing them to the scene object that holds it.
 * Transform and component lookups give null while there is no such object, and the name is then
 * empty. Type names come from the type registry first and from the C++ runtime otherwise.
 */
#include "engine/object/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "core/ClassBuilder.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace hearth::engine {

namespace {
// name() returns a reference, so the empty name needs storage that outlives the call.
const std::string kNoName;

// The runtime allocates the readable name with malloc, hence std::free as the deleter. If it
// cannot decode the name, the mangled one is returned unchanged.
std::string demangle(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(mangled);
}
} // namespace

Transform* Component::transform() const { return sceneObject_ ? sceneObject_->transform() : nullptr; }

const std::string& Component::name() const { return sceneObject_ ? sceneObject_->name() : kNoName; }

Component* Component::GetComponent(std::string_view typeName) const {
    return sceneObject_ ? sceneObject_->GetComponent(typeName) : nullptr;
}

Component* Component::GetComponentInChildren(std::string_view typeName, bool includeInactive) const {
    return sceneObject_ ? sceneObject_->GetComponentInChildren(typeName, includeInactive) : nullptr;
}

std::string Component::typeName() const {
    // typeid on the object itself gives its most derived type, so a subclass is looked up as
    // itself even though this code runs in the base.
    const core::ClassInfo* c = core::TypeRegistry::instance().find(typeid(*this));
    return c ? c->name() : demangle(typeid(*this).name());
}

// Works without a scene object too: an unattached Mover reads "" (Mover).
std::string Component::describe() const { return "\"" + name() + "\" (" + typeName() + ")"; }

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Component>(r, "Component", "Engine")
        .base<EngineObject>()
        .property("sceneObject", +[](Component& c) { return c.sceneObjectPtr(); })
        .property("transform", &Component::transform)
        .method("GetComponent", +[](Component& c, const std::string& type) { return c.GetComponent(type); })
        .method("GetComponentInChildren",
                +[](Component& c, const std::string& type, std::optional<bool> includeInactive) {
                    // A script may leave the second argument out, which means inactive objects are
                    // not searched.
                    return c.GetComponentInChildren(type, includeInactive.value_or(false));
                });
});

} // namespace hearth::engine
