#include "bridge/LuaName.h"

namespace hearth::bridge {

void LuaName::intern(lua_State* L, Runtime& rt) const {
    lua_pushlstring(L, text_.data(), text_.size());
    lua_pushvalue(L, -1);
    rt.setNameRef(id_, luaL_ref(L, LUA_REGISTRYINDEX));
}

} // namespace hearth::bridge
