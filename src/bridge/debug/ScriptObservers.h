#pragma once
// Where the bridge tells the script debugger what happened, without the loader or the error handler knowing
// about it: both are plain function pointers, null (and never called) while no debugger is attached.
//   chunkSource  before a script file compiles: may give a rewritten source in `out` (returns true then)
//   chunkUnprobed  the rewritten source did not compile (it passed a limit of the compiler): the file is
//                loaded as it was read
//   chunkLoaded  after a script file compiled (loadChunk), with its chunk name ("@lua/path") and the chunk's
//                function on top of the stack
//   errorRaised  inside the traceback handler, where the stack still shows the raising function
#include <string>

struct lua_State;

namespace hearth::bridge::debug {

struct ScriptObservers {
    static inline bool (*chunkSource)(lua_State* L, const char* chunkName, const std::string& bytes,
                                      std::string& out) = nullptr;
    static inline void (*chunkUnprobed)(lua_State* L, const char* chunkName) = nullptr;
    static inline void (*chunkLoaded)(lua_State* L, const char* chunkName) = nullptr;
    static inline void (*errorRaised)(lua_State* L) = nullptr;
};

} // namespace hearth::bridge::debug
