#pragma once
// Asset loaders by file extension. A bundle asks here how to turn an entry's bytes into an asset; every layer
// registers the types it brings (text, prefab and scene here; textures, audio clips, materials, fonts and
// skeletons later). An extension without a loader loads as a text asset.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/asset/Asset.h"

namespace hearth::engine {

class AssetTypes {
public:
    // Makes the asset from the entry's bytes; returns null (and logs) when the bytes are not a valid asset.
    // `fullName` is the entry path in lower case. `bundle` lets a loader read companion entries (such as a
    // picture's sidecar); it may be null.
    using Loader = std::function<std::shared_ptr<Asset>(const std::string& fullName, std::string bytes, const Bundle* bundle)>;

    // `extension` with the dot, lower case: ".png". A later registration for the same extension wins.
    static void add(const std::string& extension, Loader loader);
    static std::shared_ptr<Asset> load(const std::string& fullName, std::string bytes, const Bundle* bundle);
    // The lower-case last extension of a name (".json" for "a/b.sprite.json").
    static std::string extensionOf(std::string_view fullName);
};

} // namespace hearth::engine
