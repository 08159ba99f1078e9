#pragma once
// Assets loaded from bundles. Each asset type has a loader registered by file extension (AssetTypes.h), so
// later layers add textures, audio clips, materials, fonts and skeletons without touching the bundle code.
#include <functional>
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

    // A fresh load of the same entry, or null when there is none any more: what unloadData() reads the data
    // back with. The bundle sets it when it loads the asset (holding itself weakly).
    using Reload = std::function<std::shared_ptr<Asset>()>;
    void setReload(Reload reload) { reload_ = std::move(reload); }
    // Frees what the asset holds (bytes, pixels) but keeps the object: whoever holds it keeps the same asset,
    // whose data is read again from its bundle when it is next used. Kinds that hold nothing of their own to
    // free, and assets that did not come from a bundle, keep their data.
    void unloadData();
    bool dataUnloaded() const { return dataUnloaded_; }
    // Reads the data again after unloadData(); false when it cannot (the bundle was closed, the entry no longer
    // reads as this kind), and the asset then stays without its data. The accessors of the data call it.
    bool ensureData() const;

protected:
    // Frees the data of this kind; the default holds none.
    virtual void releaseData() {}
    // Takes the data of a fresh load of the same entry (of the same kind).
    virtual void adoptData(Asset& fresh) {}

private:
    std::string fullName_;
    Reload reload_;
    mutable bool dataUnloaded_ = false;
};

// Bytes and text assets (.bytes .txt .csv .json, and the fallback for unknown extensions).
class TextAsset : public Asset {
public:
    TextAsset() = default;
    explicit TextAsset(std::string bytes) : bytes_(std::move(bytes)) {}
    const std::string& bytes() const { ensureData(); return bytes_; }
    const std::string& text() const { return bytes(); }
    void setBytes(std::string b) { bytes_ = std::move(b); }

protected:
    void releaseData() override { std::string().swap(bytes_); }
    void adoptData(Asset& fresh) override;

private:
    std::string bytes_;
};

} // namespace hearth::engine

namespace hearth::engine {

// An asset whose data is one JSON document, read again after unloadData().
class JsonDocumentAsset : public Asset {
public:
    JsonDocumentAsset() = default;
    explicit JsonDocumentAsset(std::string json) : json_(std::move(json)) {}
    const std::string& json() const { ensureData(); return json_; }

protected:
    void releaseData() override { std::string().swap(json_); }
    void adoptData(Asset& fresh) override;

private:
    std::string json_;
};

// A prefab: a JSON object tree {"name", "active", "components": [...], "children": [...]}.
class PrefabAsset : public JsonDocumentAsset {
public:
    using JsonDocumentAsset::JsonDocumentAsset;
};

// A scene: a JSON document {"name", "objects": [object trees as in prefabs]}.
class SceneAsset : public JsonDocumentAsset {
public:
    using JsonDocumentAsset::JsonDocumentAsset;
};

} // namespace hearth::engine
