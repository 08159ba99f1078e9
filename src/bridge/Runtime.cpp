#include "bridge/Runtime.h"

#include "bridge/MemberSlots.h"

namespace hearth::bridge {

namespace {
// The registry key under which each state keeps its runtime (as a light userdata value).
const char kRuntimeKey = 0;
} // namespace

Runtime::Runtime(lua_State* state) : L(state), hub(std::make_shared<RefHub>(state, this)) {
    lua_pushlightuserdata(L, const_cast<char*>(&kRuntimeKey));
    lua_pushlightuserdata(L, this);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

Runtime::~Runtime() {
    hub->detach();
    MemberSlots::release(this);
    // Never leave a class pointing at data of a state that is gone.
    for (auto& [info, data] : classes_)
        if (info->bridgeData == &data) info->bridgeData = nullptr;
}

Runtime* Runtime::from(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&kRuntimeKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* rt = static_cast<Runtime*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return rt;
}

ClassData& Runtime::adoptClass(const core::ClassInfo* info) {
    ClassData& d = classes_[info];
    d.runtime = this;
    d.info = info;
    info->bridgeData = &d;
    return d;
}

} // namespace hearth::bridge
