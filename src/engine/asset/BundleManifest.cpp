/*
 * Parses a JSON list of bundles and their dependencies into an asset that answers dependency
 * queries, and writes such a list back out. The loader registered for the manifest's extension
 * calls parse(), which throws core::Error on a malformed document; the loader turns that into a
 * warning and a null asset. Names are lower-cased both when parsed and when looked up, so queries
 * ignore letter case.
 */
#include "engine/asset/BundleManifest.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <set>

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "core/Log.h"
#include "engine/asset/AssetTypes.h"
#include "engine/asset/Bundle.h"
#include "engine/asset/Package.h"

namespace hearth::engine {

namespace {

using Json = nlohmann::json;

std::shared_ptr<Asset> loadManifest(const std::string& fullName, std::string bytes, const Bundle* bundle) {
    try {
        return BundleManifest::parse(bytes);
    } catch (const core::Error& e) {
        core::Log::warning("bundle manifest: " + (bundle ? bundle->path() : std::string("(no bundle)")) + ": entry " +
                           fullName + ": " + e.what());
        return nullptr;
    }
}

// Registered when the engine library loads, like every other asset type.
[[maybe_unused]] const bool registered = (AssetTypes::add(BundleManifest::kExtension, &loadManifest), true);

const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<BundleManifest>(r, "AssetBundleManifest", "Engine")
        .base<Asset>()
        .method("GetAllAssetBundles", &BundleManifest::GetAllAssetBundles)
        .method("GetDirectDependencies", &BundleManifest::GetDirectDependencies)
        .method("GetAllDependencies", &BundleManifest::GetAllDependencies);
});

} // namespace

std::shared_ptr<BundleManifest> BundleManifest::parse(const std::string& json) {
    // The false argument turns parser exceptions off: a syntax error yields a discarded value,
    // reported below as core::Error like the other format errors.
    Json doc = Json::parse(json, nullptr, false);
    if (doc.is_discarded()) throw core::Error("not valid JSON");
    if (!doc.is_object() || !doc.contains("bundles") || !doc["bundles"].is_array())
        throw core::Error("expected an object with a \"bundles\" array");
    Listing listing;
    std::set<std::string> seen;
    for (const Json& item : doc["bundles"]) {
        if (!item.is_object() || !item.contains("name") || !item["name"].is_string())
            throw core::Error("every bundle needs a \"name\" string");
        std::string name = toLower(item["name"].get<std::string>());
        // Compared after lower-casing, so "UI" and "ui" clash and the whole manifest is refused.
        if (!seen.insert(name).second) throw core::Error("bundle " + name + " is listed twice");
        std::vector<std::string> deps;
        // A missing "dependencies" key means none. A dependency is not required to be listed as a
        // bundle itself.
        if (item.contains("dependencies")) {
            if (!item["dependencies"].is_array()) throw core::Error("the dependencies of " + name + " are not an array");
            for (const Json& d : item["dependencies"]) {
                if (!d.is_string()) throw core::Error("a dependency of " + name + " is not a string");
                deps.push_back(toLower(d.get<std::string>()));
            }
        }
        listing.emplace_back(std::move(name), std::move(deps));
    }
    return std::make_shared<BundleManifest>(std::move(listing));
}

std::string BundleManifest::toJson(const Listing& bundles) {
    Json list = Json::array();
    // nlohmann::json reads a braced list of pairs that start with a string as an object, so each
    // item becomes an object with two keys.
    for (const auto& [name, deps] : bundles) list.push_back({{"name", name}, {"dependencies", deps}});
    return Json{{"bundles", list}}.dump(2) + "\n";
}

// Returns a pointer into bundles_, or null for an unlisted name, which keeps "unlisted" distinct
// from "listed without dependencies".
const std::vector<std::string>* BundleManifest::find(const std::string& bundleFileName) const {
    const std::string key = toLower(bundleFileName);
    for (const auto& [name, deps] : bundles_) {
        if (name == key) return &deps;
    }
    return nullptr;
}

std::vector<std::string> BundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> out;
    out.reserve(bundles_.size());
    for (const auto& entry : bundles_) out.push_back(entry.first);
    return out;
}

std::vector<std::string> BundleManifest::GetDirectDependencies(const std::string& bundleFileName) const {
    const auto* deps = find(bundleFileName);
    // An unlisted bundle gives the same empty list as one without dependencies.
    return deps ? *deps : std::vector<std::string>{};
}

std::vector<std::string> BundleManifest::GetAllDependencies(const std::string& bundleFileName) const {
    std::vector<std::string> out;
    // Starting with the bundle itself stops cycles from recursing forever and keeps it out of its
    // own result: with a -> b and b -> a, asking for a gives just b.
    std::set<std::string> visited{toLower(bundleFileName)};
    std::function<void(const std::string&)> visit = [&](const std::string& name) {
        const auto* deps = find(name);
        if (!deps) return;
        for (const std::string& d : *deps) {
            if (!visited.insert(d).second) continue;
            // Visiting before appending puts a dependency after its own dependencies, cycles
            // aside. With a -> b, c and b -> c, the visit to b appends c, then b is appended, and
            // the second c is skipped: the result is c, b. An unlisted dependency is still
            // appended; its visit just returns early.
            visit(d);
            out.push_back(d);
        }
    };
    visit(bundleFileName);
    return out;
}

} // namespace hearth::engine
