/*
 * Maps scene names to functions that supply the scene asset, in one process-wide map. Names are
 * lowercased on the way in and on lookup, so both sides must go through lower().
 */
#include "engine/scene/SceneCatalog.h"

#include <cctype>

namespace hearth::engine {

namespace {
struct Entry {
    const void* owner;
    SceneCatalog::Provider provider;
};
std::map<std::string, Entry>& entries() {
    // Never destroyed: bundles held by other statics close (and leave the catalog) during exit.
    static auto* m = new std::map<std::string, Entry>;
    return *m;
}
std::string lower(std::string s) {
    // tolower is undefined for negative values, hence the cast for bytes above 127.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
} // namespace

void SceneCatalog::add(const std::string& name, const void* owner, Provider provider) {
    // Adding a name again replaces both its provider and its owner.
    entries()[lower(name)] = Entry{owner, std::move(provider)};
}

void SceneCatalog::removeOwner(const void* owner) {
    std::erase_if(entries(), [owner](const auto& kv) { return kv.second.owner == owner; });
}

std::shared_ptr<SceneAsset> SceneCatalog::find(const std::string& name) {
    auto it = entries().find(lower(name));
    return it == entries().end() ? nullptr : it->second.provider();
}

bool SceneCatalog::contains(const std::string& name) { return entries().count(lower(name)) != 0; }

} // namespace hearth::engine
