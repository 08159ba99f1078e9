/*
 * Turns the embedded script table into a map from name to source text, built on the first lookup
 * and shared by later ones.
 */
#include "bridge/StartupScripts.h"

namespace hearth::bridge {

namespace detail {
// Generated from src/bridge/lua by EmbedScripts.cmake.
struct EmbeddedScript {
    const char* name;
    const unsigned char* bytes;
    unsigned long size;
};
extern const EmbeddedScript kEmbeddedScripts[];
extern const unsigned long kEmbeddedScriptCount;
} // namespace detail

const std::map<std::string, std::string>& startupScripts() {
    // A function-local static is initialized once, even if several threads make the first call
    // together.
    static const std::map<std::string, std::string> scripts = [] {
        std::map<std::string, std::string> m;
        for (unsigned long i = 0; i < detail::kEmbeddedScriptCount; ++i) {
            const auto& s = detail::kEmbeddedScripts[i];
            // The explicit size keeps zero bytes in the source; for a duplicate name emplace keeps
            // the first entry.
            m.emplace(s.name, std::string(reinterpret_cast<const char*>(s.bytes), s.size));
        }
        return m;
    }();
    return scripts;
}

std::optional<std::string> findStartupScript(const std::string& name) {
    const auto& scripts = startupScripts();
    auto it = scripts.find(name);
    if (it == scripts.end()) return std::nullopt;
    return it->second;
}

} // namespace hearth::bridge
