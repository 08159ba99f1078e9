/*
 * Keeps the list of open scenes, the active scene and the separate scene of kept objects in one
 * shared State, and moves scenes and root objects between them. A load by name goes from the
 * catalog to LoadSceneAsset, which builds the objects, swaps the scene in, unloads the old ones
 * and then wakes the new objects. Asynchronous loads are queued on MainQueue and end up in the
 * same LoadScene. Unloading runs callbacks that can call back in here, so the state is updated
 * before unloadNow is called.
 */
#include "engine/scene/SceneManager.h"

#include <algorithm>

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "core/Log.h"
#include "engine/asset/Asset.h"
#include "engine/object/LifeCycle.h"
#include "engine/object/MainQueue.h"
#include "engine/object/Time.h"
#include "engine/scene/PrefabLoader.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneCatalog.h"
#include "engine/scene/SceneObject.h"

namespace hearth::engine {

namespace {
constexpr const char* kKeptSceneName = "KeptAcrossScenes";

// The open list owns its scenes and is in load order. The active scene is either null or one of
// them; the kept scene is held apart, so lookups over the open list do not see it.
struct State {
    std::vector<std::shared_ptr<Scene>> open;
    std::shared_ptr<Scene> active;
    std::shared_ptr<Scene> kept = std::make_shared<Scene>(kKeptSceneName);
    // Bumped by reset(): loads requested before it do nothing when their frame comes.
    unsigned epoch = 0;
};

// Built on first use, so it does not depend on the order in which statics of other source files
// are initialised.
State& state() {
    static State s;
    return s;
}

// Finds the owning pointer by comparing addresses, without dereferencing the argument. Null, a
// closed scene and the kept scene give null, which callers turn into an error.
std::shared_ptr<Scene> sharedOf(Scene* scene) {
    for (const auto& s : state().open)
        if (s.get() == scene) return s;
    return nullptr;
}

void runAsyncLoad(std::string name, bool additive, std::weak_ptr<AsyncOperation> weakOp, long requestFrame,
                  unsigned epoch) {
    // The request belongs to a state that reset() has since torn down; it is dropped without
    // completing its operation.
    if (epoch != state().epoch) return;
    // Completing within the frame that asked would surprise a caller that polls the operation; wait a frame.
    if (Time::frameCount <= requestFrame) {
        // Posts itself again with the same arguments. A request from frame 100 keeps doing this
        // while the frame count is 100 or less and loads once it reaches 101.
        MainQueue::post([=] { runAsyncLoad(name, additive, weakOp, requestFrame, epoch); });
        return;
    }
    // The queued call holds the operation weakly, so a caller may drop it and the load still runs.
    // Locking before the load keeps an operation that still exists alive until complete().
    auto op = weakOp.lock();
    // The name was checked at request time, but the lookup runs again now and can fail if the
    // bundle has closed in between. The error is logged so that complete() below is still reached.
    try {
        SceneManager::LoadScene(name, additive);
    } catch (const std::exception& e) {
        core::Log::error(std::string("LoadSceneAsync: ") + e.what());
    }
    if (op) op->complete();
}
} // namespace

Scene* SceneManager::LoadScene(const std::string& name, bool additive) {
    std::shared_ptr<SceneAsset> asset = SceneCatalog::find(name);
    if (!asset) throw core::Error("LoadScene: no open bundle holds a scene named \"" + name + "\"");
    return LoadSceneAsset(*asset, name, additive);
}

Scene* SceneManager::LoadSceneAsset(const SceneAsset& asset, const std::string& name, bool additive) {
    const std::string label = "scene \"" + (asset.fullName().empty() ? name : asset.fullName()) + "\"";
    // Building comes before the first change to the state: if it throws, the open scenes and the
    // active scene are untouched.
    PrefabLoader::SceneContent content = PrefabLoader::buildScene(asset.json(), label);
    auto scene = std::make_shared<Scene>(content.name.empty() ? name : content.name);
    State& s = state();
    if (!additive) {
        // The new scene is active before the old objects go, so whatever their OnDestroy makes lands there.
        auto old = std::move(s.open);
        s.open = {scene};
        s.active = scene;
        // Iterates a local list, so callbacks that open or close scenes do not disturb this loop,
        // and the old scenes stay owned until it ends.
        for (const auto& o : old) o->unloadNow();
    } else {
        s.open.push_back(scene);
        if (!s.active) s.active = scene;
    }
    std::vector<SceneObject*> roots;
    for (auto& root : content.roots) {
        // The scene must be set before refreshTrees, because an object without a scene counts as
        // inactive and its components would not be woken.
        root->setSceneRecursive(scene.get());
        roots.push_back(root.get());
        scene->roots_.push_back(std::move(root));
    }
    // One refresh for the whole set, after the last root is in place: an Awake in the first root
    // can already find objects under the last one.
    SceneObject::refreshTrees(roots);
    return scene.get();
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, bool additive) {
    if (!SceneCatalog::contains(name))
        throw core::Error("LoadSceneAsync: no open bundle holds a scene named \"" + name + "\"");
    auto op = std::make_shared<AsyncOperation>();
    const long frame = Time::frameCount;
    const unsigned epoch = state().epoch;
    std::weak_ptr<AsyncOperation> weak = op;
    MainQueue::post([=] { runAsyncLoad(name, additive, weak, frame, epoch); });
    return op;
}

Scene* SceneManager::CreateScene(const std::string& name) {
    // Duplicate names are refused here but not when loading, so an additive load can open a second
    // scene of the same name; GetSceneByName then returns the one opened first.
    if (GetSceneByName(name)) throw core::Error("CreateScene: a scene named \"" + name + "\" is already open");
    auto scene = std::make_shared<Scene>(name);
    State& s = state();
    s.open.push_back(scene);
    if (!s.active) s.active = scene;
    return scene.get();
}

void SceneManager::UnloadScene(Scene* scene) {
    std::shared_ptr<Scene> keep = sharedOf(scene);
    if (!keep) throw core::Error("UnloadScene: the scene is not open");
    State& s = state();
    if (s.open.size() == 1) throw core::Error("UnloadScene: \"" + scene->name() + "\" is the only open scene");
    // The local pointer keeps the scene alive after it leaves the list. The active scene is
    // switched before unloading, so objects made by OnDestroy land in a scene that stays open.
    std::erase(s.open, keep);
    if (s.active == keep) s.active = s.open.front();
    keep->unloadNow();
}

Scene* SceneManager::GetActiveScene() { return sceneForNewObjects(); }

void SceneManager::SetActiveScene(Scene* scene) {
    std::shared_ptr<Scene> shared = sharedOf(scene);
    if (!shared)
        throw core::Error(scene == keptScene() ? "SetActiveScene: the scene of kept objects cannot be active"
                                               : "SetActiveScene: the scene is not open");
    state().active = std::move(shared);
}

int SceneManager::sceneCount() { return static_cast<int>(state().open.size()); }

Scene* SceneManager::GetSceneAt(int index) {
    const auto& open = state().open;
    if (index < 0 || index >= static_cast<int>(open.size()))
        throw core::Error("GetSceneAt: index " + std::to_string(index) + " is out of range (" +
                          std::to_string(open.size()) + " open scenes)");
    return open[static_cast<std::size_t>(index)].get();
}

Scene* SceneManager::GetSceneByName(const std::string& name) {
    for (const auto& s : state().open)
        if (s->name() == name) return s.get();
    return nullptr;
}

std::vector<Scene*> SceneManager::openScenes() {
    std::vector<Scene*> out;
    for (const auto& s : state().open) out.push_back(s.get());
    return out;
}

Scene* SceneManager::keptScene() { return state().kept.get(); }

void SceneManager::KeepAcrossScenes(EngineObject* object) {
    SceneObject* o = dynamic_cast<SceneObject*>(object);
    if (!o)
        if (auto* c = dynamic_cast<Component*>(object)) o = c->sceneObjectPtr();
    if (!o) throw core::Error("KeepAcrossScenes: a scene object or a component is expected");
    if (o->destroyed()) throw core::Error("KeepAcrossScenes: the object was destroyed");
    // A child cannot live in another scene than its root: the whole tree is kept.
    while (o->parent_) o = o->parent_;
    Scene* kept = keptScene();
    // Already kept, so a repeated call does nothing.
    if (o->scene_ == kept) return;
    if (!o->scene_) throw core::Error("KeepAcrossScenes: \"" + o->name() + "\" is still being built");
    auto& roots = o->scene_->roots_;
    auto it = std::find_if(roots.begin(), roots.end(), [o](const auto& r) { return r.get() == o; });
    // The root's owning pointer is moved out before the erase; erasing first would drop the list's
    // ownership of the object.
    std::shared_ptr<SceneObject> moved = std::move(*it);
    roots.erase(it);
    kept->roots_.push_back(std::move(moved));
    // Only the scene pointers change. Active state depends on having a scene, not on which one, so
    // no refresh is needed and no component is disabled or woken.
    o->setSceneRecursive(kept);
}

Scene* SceneManager::sceneForNewObjects() {
    State& s = state();
    // Reached at first use, after reset(), and when teardown code creates objects while nothing is
    // active.
    if (!s.active) {
        auto scene = std::make_shared<Scene>("Untitled");
        s.open.push_back(scene);
        s.active = scene;
    }
    return s.active.get();
}

void SceneManager::reset() {
    State& s = state();
    ++s.epoch;
    // With the list empty and no active scene, an object made during teardown opens a fresh
    // "Untitled" scene through sceneForNewObjects, which the second loop then unloads.
    auto open = std::move(s.open);
    s.open.clear();
    s.active.reset();
    for (const auto& scene : open) scene->unloadNow();
    s.kept->unloadNow();
    // Whatever the teardown made in the meantime goes as well.
    for (const auto& scene : s.open) scene->unloadNow();
    s.open.clear();
    s.active.reset();
    // unloadNow leaves a scene marked as unloaded for good, so the kept scene is replaced rather
    // than reused.
    s.kept = std::make_shared<Scene>(kKeptSceneName);
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<SceneManager>(r, "SceneManager", "Engine")
        .staticMethod("LoadScene", +[](const std::string& name, std::optional<bool> additive) {
            // Scripts may leave out the flag; the load is then a single one that replaces the open
            // scenes.
            return SceneManager::LoadScene(name, additive.value_or(false));
        })
        .staticMethod("LoadSceneAsync", +[](const std::string& name, std::optional<bool> additive) {
            return SceneManager::LoadSceneAsync(name, additive.value_or(false));
        })
        .staticMethod("CreateScene", +[](const std::string& name) { return SceneManager::CreateScene(name); })
        .staticMethod("UnloadScene", +[](Scene* scene) { SceneManager::UnloadScene(scene); })
        .staticMethod("GetActiveScene", +[] { return SceneManager::GetActiveScene(); })
        .staticMethod("SetActiveScene", +[](Scene* scene) { SceneManager::SetActiveScene(scene); })
        .staticMethod("GetSceneAt", +[](int i) { return SceneManager::GetSceneAt(i); })
        .staticMethod("GetSceneByName", +[](const std::string& name) { return SceneManager::GetSceneByName(name); })
        .staticProperty("sceneCount", +[] { return SceneManager::sceneCount(); });
});

} // namespace hearth::engine
