#pragma once
// The Lua-side path and switch settings, set once at start-up. The folder paths serve only folder-mode script
// loading and the remote debugger, neither of which this shell uses (scripts always come from bundles).
#include <string>

namespace hearth::host {

struct LuaConst {
    static inline std::string luaDir;      // data path + "/Lua/"
    static inline std::string bridgeDir;   // data path + "/BridgeLua/"
    static inline std::string osDir = "Android";
    static inline std::string luaResDir;   // "{writable data path}/{osDir}/Lua"
    static inline std::string debuggerDir; // luaResDir + "/debugger"
    static inline bool openLuaSocket = true;
    static inline bool openLuaDebugger = false;
    static inline bool openRemoteDebugger = false;

    // Fills the folder paths from the engine's data paths.
    static void init();
};

} // namespace hearth::host
