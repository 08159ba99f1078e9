#pragma once
// The open scenes. A single load replaces every open scene (their objects are destroyed, except the objects
// kept across scenes); an additive load adds one. Scenes come from the scene catalog (the open bundles) by
// name, or are made empty. Objects kept across scenes live in a separate scene that is always there and is
// not among the open scenes.
//
// There is always an active scene for new objects: when none is open, an empty one named "Untitled" is
// opened on demand.
#include <memory>
#include <string>
#include <vector>

#include "engine/object/AsyncOperation.h"

namespace hearth::engine {

class EngineObject;
class Scene;
class SceneAsset;

class SceneManager {
public:
    // Loads the scene now: its objects are built (a malformed scene fails with nothing changed), the open
    // scenes are unloaded in single mode, and the new objects wake. Single mode makes it the active scene.
    static Scene* LoadScene(const std::string& name, bool additive = false);
    // The same, in a later frame (the frame loop's main-thread step); the operation completes then. An unknown
    // name fails at once; a failure of the load itself is logged and completes the operation.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name, bool additive = false);
    // Loads a scene from its asset (what LoadScene does once it found the asset).
    static Scene* LoadSceneAsset(const SceneAsset& asset, const std::string& name, bool additive);
    // Opens an empty scene (additively); it becomes the active one only when no other is open.
    static Scene* CreateScene(const std::string& name);
    // Destroys the scene's objects and closes it; the only open scene cannot be unloaded.
    static void UnloadScene(Scene* scene);

    static Scene* GetActiveScene();
    static void SetActiveScene(Scene* scene);
    static int sceneCount();
    static Scene* GetSceneAt(int index);
    static Scene* GetSceneByName(const std::string& name);
    // The open scenes, in load order (the kept-objects scene is not one of them).
    static std::vector<Scene*> openScenes();

    // The scene of objects kept across scene loads.
    static Scene* keptScene();
    // Keeps the object's whole tree (from its root) across scene loads. Accepts a scene object or a component.
    static void KeepAcrossScenes(EngineObject* object);

    // The scene where New and Instantiate put root objects: the active scene, opened on demand.
    static Scene* sceneForNewObjects();
    // Closes every scene, the kept one included, destroying all objects (the engine's reset).
    static void reset();
};

} // namespace hearth::engine
