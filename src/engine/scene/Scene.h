#pragma once
// A scene: a named set of root objects. Scenes are opened by SceneManager (loaded from the scene catalog, or
// made empty); unloading one destroys its objects. Scripts may keep a scene after it was unloaded: it then
// reports isLoaded false and no roots, as game developers expect of a scene handle.
#include <memory>
#include <string>
#include <vector>

#include "core/Object.h"

namespace hearth::engine {

class SceneObject;

class Scene : public core::Object {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    bool isLoaded() const { return loaded_; }
    // While the scene unloads, roots already destroyed stay in this list until the unload sweeps them out;
    // GetRootObjects and rootCount leave them out.
    const std::vector<std::shared_ptr<SceneObject>>& roots() const { return roots_; }
    std::vector<SceneObject*> GetRootObjects() const;
    int rootCount() const { return static_cast<int>(roots_.size()) - destroyedRoots_; }

private:
    friend class SceneObject;
    friend class SceneManager;
    friend class Instantiator;

    // Takes a root object (detached, or moved from elsewhere) and brings its life cycle up to date.
    void adoptRoot(std::shared_ptr<SceneObject> object);
    // Destroys every object now (OnDisable, OnDestroy) and marks the scene unloaded.
    void unloadNow();
    // Drops the roots destroyed in place by the unload.
    void sweepDestroyedRoots();

    std::string name_;
    bool loaded_ = true;
    std::vector<std::shared_ptr<SceneObject>> roots_;
    int destroyedRoots_ = 0; // destroyed roots still in roots_ (only while unloading)
};

} // namespace hearth::engine
