#pragma once
// Every script the state runs comes through the file reader: LuaState::doFile, the global dofile and
// loadfile, and require. The package searchers are replaced by two: package.preload (so the native modules
// registered there load without any file), then the reader, asked for the module name with every "." turned
// into "/" ("a.b" -> "a/b"). A name the reader does not have is reported to require as a miss, so require's
// own "module 'x' not found" error lists it. Chunks are named "@" + the file name.
#include <string>

#include <lua.hpp>

namespace hearth::bridge {

class Runtime;

enum class LoadResult { Loaded, Missing, Failed };

// Reads `fileName` through the reader and compiles it. Loaded: the chunk is pushed. Failed: the compile (or
// reader) error message is pushed. Missing: nothing is pushed.
LoadResult loadChunk(lua_State* L, Runtime& rt, const std::string& fileName);

// The "cannot open {0}: No such file or directory" text for a file the reader does not have.
std::string missingFileMessage(const std::string& fileName);

// Replaces package.loaders and the globals dofile and loadfile (once per state).
void openChunkLoader(lua_State* L, Runtime& rt);

// Appends `more` to package.path (a missing or non-text path counts as empty).
void appendPackagePath(lua_State* L, const std::string& more);

} // namespace hearth::bridge
