// The script face of every engine object (scripts' Engine.Object): its name, and the statics that destroy,
// copy and keep objects.
#include "engine/object/EngineObject.h"

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "engine/object/LifeCycle.h"
#include "engine/scene/Instantiator.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"

namespace hearth::engine {

namespace {
// A component's name is its object's, as game developers expect.
std::string nameOf(EngineObject& o) {
    if (auto* c = dynamic_cast<Component*>(&o)) return c->name();
    return o.name();
}

void rename(EngineObject& o, const std::string& name) {
    if (auto* c = dynamic_cast<Component*>(&o)) {
        if (c->sceneObjectPtr()) c->sceneObject().setName(name);
        return;
    }
    o.setName(name);
}
} // namespace

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<EngineObject>(r, "Object", "Engine")
        .property("name", &nameOf, &rename)
        .staticMethod("Destroy", +[](EngineObject* o, std::optional<double> seconds) {
            LifeCycle::Destroy(o, seconds.value_or(0));
        })
        .staticMethod("Instantiate", +[](EngineObject* original, std::optional<Transform*> parent) {
            if (!original) throw core::Error("Instantiate: the original is nil");
            return Instantiator::Instantiate(*original, parent.value_or(nullptr));
        })
        .staticMethod("KeepAcrossScenes", +[](EngineObject* o) { SceneManager::KeepAcrossScenes(o); });
});

} // namespace hearth::engine
