#pragma once
// The dependency manifest: the asset "AssetBundleManifest" of the bundle "bundles" (bundles.bundle). It lists
// every bundle of the game by file name ("ui.bundle") with the bundles it depends on directly, so a bundle's
// dependencies can be opened before it.
//
// Stored as the JSON entry `assetbundlemanifest.manifest`:
//   {"bundles": [{"name": "ui.bundle", "dependencies": ["common.bundle"]}, {"name": "common.bundle"}]}
// The array keeps the order in which the packer listed bundles and dependencies; that order is the order
// callers open them in.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/asset/Asset.h"

namespace hearth::engine {

class BundleManifest : public Asset {
public:
    // The entry name in bundles.bundle; its extension is registered as the manifest asset type.
    static constexpr const char* kEntryName = "assetbundlemanifest.manifest";
    static constexpr const char* kExtension = ".manifest";

    using Listing = std::vector<std::pair<std::string, std::vector<std::string>>>; // file name, direct deps

    BundleManifest() = default;
    explicit BundleManifest(Listing bundles) : bundles_(std::move(bundles)) {}

    // Parses the entry text; throws core::Error naming what is wrong.
    static std::shared_ptr<BundleManifest> parse(const std::string& json);
    // The entry text for a listing (what the packer writes).
    static std::string toJson(const Listing& bundles);

    // Every listed bundle file name, in the manifest's order.
    std::vector<std::string> GetAllAssetBundles() const;
    // The direct dependencies of a bundle file name ("ui.bundle", any case); empty for a name not listed.
    std::vector<std::string> GetDirectDependencies(const std::string& bundleFileName) const;
    // Every dependency, direct and indirect, each once, dependencies before the bundles that need them (the
    // order to open them in). A cycle does not loop: each bundle is visited once.
    std::vector<std::string> GetAllDependencies(const std::string& bundleFileName) const;

    const Listing& listing() const { return bundles_; }

private:
    const std::vector<std::string>* find(const std::string& bundleFileName) const;

    Listing bundles_;
};

} // namespace hearth::engine
