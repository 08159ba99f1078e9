#pragma once
// Where the configuration tables and the text filter read their text assets: the text of the asset `name` in
// the bundle `bundle`, or nothing when the asset is not available.
//
// This is the one seam to the asset bundle service: the bundle service installs its lookup here at start
// (ResourceManager's LoadAsset of a text asset, returning the asset's text), and tests install a fixture.
// Until something is installed every asset is unavailable, which the readers report as their error.
#include <functional>
#include <optional>
#include <string>

namespace hearth::net {

struct TextAssetSource {
    using Reader = std::function<std::optional<std::string>(const std::string& bundle, const std::string& name)>;

    static inline Reader read;

    static std::optional<std::string> Read(const std::string& bundle, const std::string& name) {
        if (!read) return std::nullopt;
        return read(bundle, name);
    }
};

} // namespace hearth::net
