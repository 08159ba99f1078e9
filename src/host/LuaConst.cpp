/*
 * Joins the engine's data paths with fixed folder names; luaResDir must be filled before
 * debuggerDir, which extends it.
 */
#include "host/LuaConst.h"

#include "engine/platform/Application.h"

namespace hearth::host {

void LuaConst::init() {
    luaDir = engine::Application::dataPath() + "/Lua/";
    bridgeDir = engine::Application::dataPath() + "/BridgeLua/";
    luaResDir = engine::Application::persistentDataPath() + "/" + osDir + "/Lua";
    debuggerDir = luaResDir + "/debugger";
}

} // namespace hearth::host
