#include "engine/scene/Scene.h"

#include "core/ClassBuilder.h"
#include "core/Log.h"
#include "engine/object/LifeCycle.h"
#include "engine/scene/SceneObject.h"

namespace hearth::engine {

std::vector<SceneObject*> Scene::GetRootObjects() const {
    std::vector<SceneObject*> out;
    out.reserve(roots_.size());
    for (const auto& r : roots_)
        if (!r->destroyed()) out.push_back(r.get());
    return out;
}

void Scene::adoptRoot(std::shared_ptr<SceneObject> object) {
    SceneObject* o = object.get();
    roots_.push_back(std::move(object));
    o->parent_ = nullptr;
    o->setSceneRecursive(this);
    o->refreshActive();
}

void Scene::unloadNow() {
    // Objects made by OnDestroy calls while unloading land in the active scene, which is another one by now
    // (or this one, and then they go too): repeat until the scene is empty, within reason.
    // Each root is destroyed in order with the same calls as alone, but stays in the list (counted, and left
    // out of GetRootObjects and rootCount) until the pass ends: one sweep instead of one erase per root.
    for (int pass = 0; pass < 16 && !roots_.empty(); ++pass) {
        const auto roots = roots_;
        for (const auto& r : roots)
            if (LifeCycle::destroyRootInPlace(*r, *this)) ++destroyedRoots_;
        sweepDestroyedRoots();
    }
    if (!roots_.empty()) {
        core::Log::warning("scene \"" + name_ + "\": objects kept making new objects while it was unloaded");
        const auto roots = roots_;
        for (const auto& r : roots) LifeCycle::discard(*r);
        roots_.clear();
    }
    loaded_ = false;
}

void Scene::sweepDestroyedRoots() {
    if (destroyedRoots_ == 0) return;
    std::erase_if(roots_, [](const auto& r) { return r->destroyed(); });
    destroyedRoots_ = 0;
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Scene>(r, "Scene", "Engine")
        .property("name", &Scene::name)
        .property("isLoaded", &Scene::isLoaded)
        .property("rootCount", &Scene::rootCount)
        .method("GetRootObjects", &Scene::GetRootObjects);
});

} // namespace hearth::engine
