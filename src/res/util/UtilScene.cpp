// The utility service's scene-tree helpers.
#include "bridge/LuaState.h"
#include "core/ClassBuilder.h"
#include "engine/asset/Bundle.h"
#include "engine/object/LifeCycle.h"
#include "engine/scene/Instantiator.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "host/LuaManager.h"
#include "res/util/Util.h"

namespace hearth::res {

// Accepts either a scene object or one of its components, so scripts may pass whichever they hold.
// Any other value gives null, which Child and Peer pass on as a null result instead of an error.
engine::SceneObject* Util::sceneObjectOf(const core::Value& go) {
    if (auto* object = go.as<engine::SceneObject>()) return object;
    if (auto* component = go.as<engine::Component>()) return &component->sceneObject();
    return nullptr;
}

void Util::destroyNow(engine::Component* component) { engine::LifeCycle::Destroy(component); }

engine::EngineObject* Util::Instantiate(engine::EngineObject* original, engine::Transform* parent) {
    if (!original) throw core::Error("Instantiate needs an object to copy");
    return engine::Instantiator::Instantiate(*original, parent);
}

// Destroys the direct children and leaves the object itself in place. Null is ignored here, while
// Instantiate throws on it.
void Util::ClearChild(engine::Transform* go) {
    if (!go) return;
    // Counting down keeps the remaining indices valid even if a destroyed child leaves the list at
    // once.
    for (int i = go->childCount() - 1; i >= 0; --i) engine::LifeCycle::Destroy(&go->GetChild(i)->sceneObject());
}

engine::SceneObject* Util::Child(const core::Value& go, const std::string& subnode) {
    engine::SceneObject* object = sceneObjectOf(go);
    if (!object) return nullptr;
    engine::Transform* found = object->transform()->Find(subnode);
    return found ? &found->sceneObject() : nullptr;
}

// Searches from the parent, so the path is relative to it and may even lead back to the object
// itself. An object without a parent has no peers and gives null.
engine::SceneObject* Util::Peer(const core::Value& go, const std::string& subnode) {
    engine::SceneObject* object = sceneObjectOf(go);
    if (!object || !object->transform()->parent()) return nullptr;
    engine::Transform* found = object->transform()->parent()->Find(subnode);
    return found ? &found->sceneObject() : nullptr;
}

// Without a script host the collection is skipped, but unused assets are still unloaded.
void Util::ClearMemory() {
    // The host's own objects are reference counted and freed as they go; then the script state's garbage,
    // whose collection lets go of host objects only scripts held, then the assets nothing owns any more.
    if (host::LuaManager* m = host::LuaManager::Instance()) m->LuaGC();
    engine::Bundle::unloadUnusedAssets();
}

namespace {
// Adds these members to the same "Util" script class that the service's other files register into.
const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Util>(r, "Util")
        .staticMethod("Instantiate", &Util::Instantiate)
        .staticMethod("ClearChild", &Util::ClearChild)
        .staticMethod("Child", &Util::Child)
        .staticMethod("Peer", &Util::Peer)
        .staticMethod("ClearMemory", &Util::ClearMemory);
});
} // namespace

} // namespace hearth::res
