#pragma once
// The bridge's own start-up scripts (src/bridge/lua/**.lua), embedded at build time. Keys are the paths
// relative to src/bridge/lua without ".lua" ("bridge/start", "bridge/vector3", ...): the names the state asks
// its file reader for. The packager writes each one into the "bridge" bundle of every package as
// assets/scripts/bridge/<key>.bytes, so the script loader finds them under the same names.
#include <map>
#include <optional>
#include <string>

namespace hearth::bridge {

const std::map<std::string, std::string>& startupScripts();

// The script for a reader request, or nullopt: lets a reader fall back on the embedded copies (tests, tools).
std::optional<std::string> findStartupScript(const std::string& name);

} // namespace hearth::bridge
