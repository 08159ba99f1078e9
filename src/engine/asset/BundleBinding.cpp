// The script-facing classes of bundles and their assets: Engine.AssetBundle, Engine.Asset, Engine.TextAsset.
// (Engine.AssetBundleManifest registers beside its class.)
#include "core/ClassBuilder.h"
#include "engine/asset/Asset.h"
#include "engine/asset/Bundle.h"

namespace hearth::engine {

namespace {

const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Asset>(r, "Asset", "Engine").property("name", &EngineObject::name);

    // Both properties go through TextAsset::bytes(), so reading either one after unloadData()
    // loads the data again first.
    core::ClassBuilder<TextAsset>(r, "TextAsset", "Engine")
        .base<Asset>()
        .property("text", &TextAsset::text)
        .property("bytes", +[](TextAsset& t) { return core::Bytes{t.bytes()}; });

    // LoadAsset gives null for an unknown name. Unload(true) makes the loaded assets missing to
    // scripts, while Unload(false) leaves them alive in the engine's kept list.
    core::ClassBuilder<Bundle>(r, "AssetBundle", "Engine")
        .property("name", &EngineObject::name)
        .method("LoadAsset", &Bundle::loadAsset)
        .method("GetAllAssetNames", &Bundle::GetAllAssetNames)
        .method("Contains", &Bundle::contains)
        .method("Unload", &Bundle::unload);

    // The asset is null until finish() stores it, and stays null when the load fails.
    core::ClassBuilder<AssetRequest>(r, "AssetRequest", "Engine")
        .base<AsyncOperation>()
        .property("asset", &AssetRequest::asset);
});

} // namespace

} // namespace hearth::engine
