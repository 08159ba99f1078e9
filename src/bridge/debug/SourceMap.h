#pragma once
// Maps the chunk names of scripts loaded from the game's script bundle back to the files of the game source
// folder's lua/ folder, and an editor's file path to the name the loader knows the script by.
//
// The loader names a chunk "@" + the name a script asked for (require's dots turned into slashes), and finds
// the script by that name in lower case without ".lua", either as its path inside lua/ or as its bare file
// name. Both directions use that same key, so a breakpoint set in /game/lua/ui/Panel.lua matches the chunk
// "@ui/Panel" and the chunk "@panel".
#include <string>
#include <unordered_map>

namespace hearth::bridge::debug {

class SourceMap {
public:
    // `luaRoot`: the game source folder's lua/ folder; empty when the game runs from a package.
    explicit SourceMap(std::string luaRoot = {});

    // "ui/panel" for "@ui/Panel.lua"; empty for chunks that are not script files ("=name", code strings).
    static std::string chunkKey(const char* source);
    // The key of an editor's file: its path inside the lua root, else the part after the last "/lua/", else
    // its file name.
    std::string pathKey(const std::string& path) const;
    // Whether a loaded chunk is that file.
    static bool matches(const std::string& chunkKey, const std::string& pathKey);
    // The file an editor opens for a chunk: the source folder's file when there is one, else the chunk name.
    std::string pathOf(const char* source) const;

private:
    std::string root_;
    std::unordered_map<std::string, std::string> byKey_, byFileName_; // key -> absolute path
};

} // namespace hearth::bridge::debug
