#pragma once
// The scenes that can be loaded by name: a bundle that holds scenes adds them when it opens and removes them
// when it closes; the scene manager looks names up here.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/asset/Asset.h"

namespace hearth::engine {

class SceneCatalog {
public:
    using Provider = std::function<std::shared_ptr<SceneAsset>()>;

    // `name` is the scene's file name without extension, matched in any letter case; `owner` identifies the
    // bundle so that it can remove exactly its own scenes.
    static void add(const std::string& name, const void* owner, Provider provider);
    static void removeOwner(const void* owner);
    // The scene asset, or null when no open bundle holds that scene.
    static std::shared_ptr<SceneAsset> find(const std::string& name);
    static bool contains(const std::string& name);
};

} // namespace hearth::engine
