/*
 * Turns chunk names and file paths into one common key, so that either side can be compared with
 * the other. The constructor walks the lua root once and fills two indexes, by relative path and
 * by bare file name; pathOf() tries them in that order. Without a root both stay empty and
 * pathOf() gives the chunk name.
 */
#include "bridge/debug/SourceMap.h"

#include <filesystem>

namespace hearth::bridge::debug {

namespace fs = std::filesystem;

namespace {

std::string keyOf(std::string name) {
    for (char& c : name) {
        if (c == '\\') c = '/';
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // The name is in lower case by now, so .LUA is cut as well: UI\Panel.LUA becomes ui/panel.
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".lua") == 0) name.resize(name.size() - 4);
    while (name.starts_with("./")) name.erase(0, 2);
    return name;
}

std::string fileName(const std::string& key) {
    const auto slash = key.find_last_of('/');
    return slash == std::string::npos ? key : key.substr(slash + 1);
}

} // namespace

SourceMap::SourceMap(std::string luaRoot) {
    std::error_code ec;
    if (luaRoot.empty() || !fs::is_directory(luaRoot, ec)) return;
    root_ = fs::weakly_canonical(luaRoot, ec).string();
    for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".lua") continue;
        const std::string key = keyOf(fs::relative(it->path(), root_, ec).generic_string());
        // emplace keeps the first entry, so of several files with the same bare name the one the
        // walk met first is found.
        byKey_.emplace(key, it->path().string());
        byFileName_.emplace(fileName(key), it->path().string());
    }
}

std::string SourceMap::chunkKey(const char* source) {
    if (source == nullptr || source[0] != '@') return {};
    return keyOf(source + 1);
}

std::string SourceMap::pathKey(const std::string& path) const {
    std::error_code ec;
    std::string full = fs::weakly_canonical(path, ec).generic_string();
    if (ec) full = path;
    if (!root_.empty() && full.size() > root_.size() && full.starts_with(root_) && full[root_.size()] == '/')
        return keyOf(full.substr(root_.size() + 1));
    const auto lua = full.rfind("/lua/");
    if (lua != std::string::npos) return keyOf(full.substr(lua + 5));
    return keyOf(fileName(full));
}

bool SourceMap::matches(const std::string& chunkKey, const std::string& pathKey) {
    if (chunkKey.empty()) return false;
    if (chunkKey == pathKey) return true;
    // A chunk name without a folder matches by file name alone: panel fits ui/panel, but
    // menu/panel does not.
    return chunkKey.find('/') == std::string::npos && fileName(pathKey) == chunkKey;
}

std::string SourceMap::pathOf(const char* source) const {
    const std::string key = chunkKey(source);
    if (key.empty()) return {};
    if (auto it = byKey_.find(key); it != byKey_.end()) return it->second;
    if (key.find('/') == std::string::npos)
        if (auto it = byFileName_.find(key); it != byFileName_.end()) return it->second;
    return source + 1;
}

} // namespace hearth::bridge::debug
