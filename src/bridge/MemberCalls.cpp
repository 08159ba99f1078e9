#include "bridge/MemberCalls.h"

#include "bridge/ArgBuffer.h"
#include "bridge/LuaValues.h"
#include "bridge/ObjectProxy.h"
#include "bridge/ProtectedCall.h"
#include "bridge/Runtime.h"
#include "core/Error.h"

namespace hearth::bridge {

namespace {

template <class T> T* upvalue(lua_State* L, int i) { return static_cast<T*>(lua_touserdata(L, lua_upvalueindex(i))); }

[[noreturn]] void throwBadSelf(lua_State* L, int index, const core::ClassInfo* owner, const char* member) {
    std::string got = luaL_typename(L, index);
    if (Proxy* p = toProxy(L, index); p != nullptr && p->cls != nullptr) got = p->cls->fullName();
    throw core::Error("bad self for '" + owner->fullName() + "." + member + "' (" + owner->fullName() +
                      " expected, got " + got + "; call methods with ':')");
}

// Calls the chosen overload with the arguments at stack positions first..top and pushes its result.
int invoke(lua_State* L, Runtime& rt, const core::MethodGroup& group, core::Object* self, int first) {
    const int top = lua_gettop(L);
    const std::size_t n = top >= first ? static_cast<std::size_t>(top - first + 1) : 0;
    ArgBuffer args(n);
    for (int i = first; i <= top; ++i) args.push(readValue(L, rt, i));
    const core::Method& m = group.choose(args.data(), n);
    std::size_t count = n;
    // A single overload ignores extra arguments, as a script function would.
    if (!m.variadic && count > m.params.size() && group.overloads.size() == 1) count = m.params.size();
    core::Value out;
    m.invoke(m, self, args.data(), count, out);
    pushValue(L, rt, out);
    return 1;
}

int callMethod(lua_State* L) {
    const auto* group = upvalue<const core::MethodGroup>(L, 1);
    auto* rt = upvalue<Runtime>(L, 2);
    return guarded(L, [&] {
        const core::Method& first = *group->overloads.front();
        core::Object* self = checkSelf(L, 1, first.owner, group->name.c_str());
        return invoke(L, *rt, *group, self, 2);
    });
}

int callStatic(lua_State* L) {
    const auto* group = upvalue<const core::MethodGroup>(L, 1);
    auto* rt = upvalue<Runtime>(L, 2);
    return guarded(L, [&] {
        const int first = lua_type(L, 1) == LUA_TTABLE && lua_rawequal(L, 1, lua_upvalueindex(3)) ? 2 : 1;
        return invoke(L, *rt, *group, nullptr, first);
    });
}

int callConstructor(lua_State* L) {
    const auto* group = upvalue<const core::MethodGroup>(L, 1);
    auto* rt = upvalue<Runtime>(L, 2);
    return guarded(L, [&] { return invoke(L, *rt, *group, nullptr, 2); });
}

int getProperty(lua_State* L) {
    const auto* p = upvalue<const core::Property>(L, 1);
    auto* rt = upvalue<Runtime>(L, 2);
    return guarded(L, [&] {
        pushPropertyValue(L, *rt, *p, checkSelf(L, 1, p->owner, p->name.c_str()));
        return 1;
    });
}

int setProperty(lua_State* L) {
    const auto* p = upvalue<const core::Property>(L, 1);
    auto* rt = upvalue<Runtime>(L, 2);
    return guarded(L, [&] {
        core::Object* self = checkSelf(L, 1, p->owner, p->name.c_str());
        p->write(self, readValue(L, *rt, 2));
        return 0;
    });
}

int getStaticProperty(lua_State* L) {
    const auto* p = upvalue<const core::Property>(L, 1);
    auto* rt = upvalue<Runtime>(L, 2);
    return guarded(L, [&] {
        pushPropertyValue(L, *rt, *p, nullptr);
        return 1;
    });
}

int setStaticProperty(lua_State* L) {
    const auto* p = upvalue<const core::Property>(L, 1);
    auto* rt = upvalue<Runtime>(L, 2);
    return guarded(L, [&] {
        p->write(nullptr, readValue(L, *rt, 1));
        return 0;
    });
}

void pushWithUpvalues(lua_State* L, lua_CFunction fn, const void* target, Runtime& rt) {
    lua_pushlightuserdata(L, const_cast<void*>(target));
    lua_pushlightuserdata(L, &rt);
    lua_pushcclosure(L, fn, 2);
}

} // namespace

core::Object* checkSelf(lua_State* L, int index, const core::ClassInfo* owner, const char* member) {
    Proxy* p = toProxy(L, index);
    if (p == nullptr || p->cls == nullptr || !p->cls->isA(owner)) throwBadSelf(L, index, owner, member);
    core::Object* self = p->get();
    if (self == nullptr) throw core::Error("object was destroyed");
    return self;
}

void pushPropertyValue(lua_State* L, Runtime& rt, const core::Property& p, core::Object* self) {
    core::Value out;
    p.get(p, self, out);
    pushValue(L, rt, out);
}

void pushMethodClosure(lua_State* L, Runtime& rt, const core::MethodGroup& group) {
    pushWithUpvalues(L, callMethod, &group, rt);
}

void pushStaticClosure(lua_State* L, Runtime& rt, const core::MethodGroup& group, int classTableIndex) {
    classTableIndex = classTableIndex < 0 ? lua_gettop(L) + classTableIndex + 1 : classTableIndex;
    lua_pushlightuserdata(L, const_cast<core::MethodGroup*>(&group));
    lua_pushlightuserdata(L, &rt);
    lua_pushvalue(L, classTableIndex);
    lua_pushcclosure(L, callStatic, 3);
}

void pushConstructorCall(lua_State* L, Runtime& rt, const core::MethodGroup& group) {
    pushWithUpvalues(L, callConstructor, &group, rt);
}

void pushGetter(lua_State* L, Runtime& rt, const core::Property& p) { pushWithUpvalues(L, getProperty, &p, rt); }
void pushSetter(lua_State* L, Runtime& rt, const core::Property& p) { pushWithUpvalues(L, setProperty, &p, rt); }
void pushStaticGetter(lua_State* L, Runtime& rt, const core::Property& p) {
    pushWithUpvalues(L, getStaticProperty, &p, rt);
}
void pushStaticSetter(lua_State* L, Runtime& rt, const core::Property& p) {
    pushWithUpvalues(L, setStaticProperty, &p, rt);
}

} // namespace hearth::bridge
