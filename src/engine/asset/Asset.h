#pragma once
// Assets loaded from bundles. Each asset type has a loader registered by file extension (AssetTypes.h), so
// later layers add textures, audio clips, materials, fonts and skeletons without touching the bundle code.
#include <memory>
#include <string>

#include "engine/object/EngineObject.h"

namespace hearth::engine {

class Bundle;

class Asset : public EngineObject {
public:
    // The asset's full name inside its bundle (lower case, with extension), e.g. "assets/ui/title.png".
    const std::string& fullName() const { return fullName_; }
    void setFullName(std::string n) { fullName_ = std::move(n); }
    // Releases the asset: references to it become missing.
    void unload() { markDestroyed(); }

private:
    std::string fullName_;
};

// Bytes and text assets (.bytes .txt .csv .json, and the fallback for unknown extensions).
class TextAsset : public Asset {
public:
    TextAsset() = default;
    explicit TextAsset(std::string bytes) : bytes_(std::move(bytes)) {}
    const std::string& bytes() const { return bytes_; }
    const std::string& text() const { return bytes_; }
    void setBytes(std::string b) { bytes_ = std::move(b); }

private:
    std::string bytes_;
};

} // namespace hearth::engine

namespace hearth::engine {

// A prefab: a JSON object tree {"name", "active", "components": [...], "children": [...]}.
class PrefabAsset : public Asset {
public:
    PrefabAsset() = default;
    explicit PrefabAsset(std::string json) : json_(std::move(json)) {}
    const std::string& json() const { return json_; }

private:
    std::string json_;
};

// A scene: a JSON document {"name", "objects": [object trees as in prefabs]}.
class SceneAsset : public Asset {
public:
    SceneAsset() = default;
    explicit SceneAsset(std::string json) : json_(std::move(json)) {}
    const std::string& json() const { return json_; }

private:
    std::string json_;
};

} // namespace hearth::engine
