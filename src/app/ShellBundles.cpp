#include "app/ShellBundles.h"

#include "bridge/StartupScripts.h"

namespace hearth::app {

engine::PackageOptions shellPackageOptions() {
    // The bridge bundle: its start-up scripts under the script layout the loader reads
    // (assets/scripts/bridge/<path>.bytes).
    engine::PackageOptions options;
    auto& entries = options.extraBundles["bridge"];
    for (const auto& [path, bytes] : bridge::startupScripts()) entries["assets/scripts/bridge/" + path + ".bytes"] = bytes;
    return options;
}

} // namespace hearth::app
