#pragma once
// Assets the game ships inside its package for Resources.Load: the package's "resources" bundle
// (assets/resources.bundle, made from the game source's bundles/resources/ folder). A path names an asset by
// its place in that folder without the extension ("ui/title" for bundles/resources/ui/Title.txt), in any
// letter case. The bundle is opened on first use and stays open like any other bundle.
#include <memory>
#include <string>
#include <vector>

#include "engine/asset/Bundle.h"

namespace hearth::engine {

class Resources {
public:
    static constexpr const char* kBundleName = "resources";

    // The asset at `path`, or null when the package has none there (or no resources bundle). With
    // `typeName` (a registered class name), only an asset of that class counts.
    static std::shared_ptr<Asset> Load(const std::string& path, const std::string& typeName = "");
    // The same, completing in a later frame; the request's asset is null when there is none.
    static std::shared_ptr<AssetRequest> LoadAsync(const std::string& path);
    // Every asset in the folder `folder` and below ("" for all), in bundle order.
    static std::vector<std::shared_ptr<Asset>> LoadAll(const std::string& folder);
    // Releases what nothing holds any more (Bundle::unloadUnusedAssets); returns how many.
    static std::size_t UnloadUnusedAssets() { return Bundle::unloadUnusedAssets(); }

private:
    static std::shared_ptr<Bundle> bundle();
    // The full name of the asset at `path`, or empty.
    static std::string fullNameOf(Bundle& bundle, const std::string& path);
};

} // namespace hearth::engine
