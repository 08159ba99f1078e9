#include "bridge/MemberCalls.h"

#include <new>
#include <type_traits>

#include "bridge/ArgBuffer.h"
#include "bridge/LuaValues.h"
#include "bridge/MemberSlots.h"
#include "bridge/ObjectProxy.h"
#include "bridge/ProtectedCall.h"
#include "bridge/Runtime.h"
#include "core/Error.h"

namespace hearth::bridge {

namespace {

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
    if (out.kind() == core::ValueKind::Results) {
        const core::Values& results = out.asResults();
        if (!lua_checkstack(L, static_cast<int>(results.size()) + 1)) throw core::Error("stack overflow");
        for (const core::Value& r : results) pushValue(L, rt, r);
        return static_cast<int>(results.size());
    }
    pushValue(L, rt, out);
    return 1;
}

// The all-number shortcut: taken when the member has one and every parameter got a Lua number (extra
// arguments are ignored, as on the value path). Anything else goes the value path, which also gives the
// errors. Returns -1 when not taken.
constexpr int kMaxNumberArity = 8;

// Reads N number arguments from `first` on; false when one is no number (a missing argument reads as none:
// first + N stays within the LUA_MINSTACK slots every C function may index). One API call per argument, as
// luaL_checknumber makes; like it, a string holding a number is taken as that number.
template <int N> bool readNumbers(lua_State* L, int first, double* args) {
    for (int i = 0; i < N; ++i) {
        int isNumber = 0;
        args[i] = lua_tonumberx(L, first + i, &isNumber);
        if (!isNumber) return false;
    }
    return true;
}

// Calls the shortcut and pushes its result; a host exception becomes a Lua error after the catch block.
inline int callNumbers(lua_State* L, const core::Method& m, core::Object* self, const double* args) {
    double r = 0;
    bool failed = false;
    try {
        r = m.numberInvoke(m, self, args);
    } catch (const std::exception& e) {
        stashError(e.what());
        failed = true;
    }
    if (failed) raiseStashedError(L);
    if (m.numberVoid)
        lua_pushnil(L);
    else
        lua_pushnumber(L, r);
    return 1;
}

int callMethod(lua_State* L, const MemberBinding& b);
int callStatic(lua_State* L, const MemberBinding& b);

// Entry points for members with the all-number shortcut, one per arity: when every parameter got a number
// they call it directly; anything else takes the value path, which also produces the errors.
template <int N> int callMethodNumbers(lua_State* L, const MemberBinding& b) {
    Proxy* p = toProxy(L, 1);
    core::Object* self = p != nullptr && p->cls != nullptr && p->cls->isA(b.owner) ? p->get() : nullptr;
    double args[N > 0 ? N : 1] = {};
    if (self == nullptr || !readNumbers<N>(L, 2, args)) return callMethod(L, b);
    return callNumbers(L, *b.numbers, self, args);
}

template <int N> int callStaticNumbers(lua_State* L, const MemberBinding& b) {
    double args[N > 0 ? N : 1] = {};
    // A class table as first argument (a ':' call) is no number: the value path skips it.
    if (!readNumbers<N>(L, 1, args)) return callStatic(L, b);
    return callNumbers(L, *b.numbers, nullptr, args);
}

int callMethod(lua_State* L, const MemberBinding& b) {
    return guarded(L, [&] {
        core::Object* self = checkSelf(L, 1, b.owner, b.group->name.c_str());
        return invoke(L, *b.runtime, *b.group, self, 2);
    });
}

int callStatic(lua_State* L, const MemberBinding& b) {
    return guarded(L, [&] {
        const int first = lua_type(L, 1) == LUA_TTABLE && lua_topointer(L, 1) == b.classTable ? 2 : 1;
        return invoke(L, *b.runtime, *b.group, nullptr, first);
    });
}

int callConstructor(lua_State* L, const MemberBinding& b) {
    return guarded(L, [&] { return invoke(L, *b.runtime, *b.group, nullptr, 2); });
}

int getProperty(lua_State* L, const MemberBinding& b) {
    return guarded(L, [&] {
        pushPropertyValue(L, *b.runtime, *b.property, checkSelf(L, 1, b.owner, b.property->name.c_str()));
        return 1;
    });
}

int setProperty(lua_State* L, const MemberBinding& b) {
    return guarded(L, [&] {
        core::Object* self = checkSelf(L, 1, b.owner, b.property->name.c_str());
        b.property->write(self, readValue(L, *b.runtime, 2));
        return 0;
    });
}

int getStaticProperty(lua_State* L, const MemberBinding& b) {
    return guarded(L, [&] {
        pushPropertyValue(L, *b.runtime, *b.property, nullptr);
        return 1;
    });
}

int setStaticProperty(lua_State* L, const MemberBinding& b) {
    return guarded(L, [&] {
        b.property->write(nullptr, readValue(L, *b.runtime, 1));
        return 0;
    });
}

// The fallback when no member slot is free: the binding's address in the closure's upvalue.
template <SlotFn Fn> int viaUpvalue(lua_State* L) {
    return Fn(L, *static_cast<const MemberBinding*>(lua_touserdata(L, lua_upvalueindex(1))));
}

template <SlotFn Fn> void pushBound(lua_State* L, Runtime& rt, const MemberBinding& b) {
    const MemberBinding* kept = rt.addBinding(b);
    if (lua_CFunction entry = MemberSlots::claim(Fn, kept)) {
        lua_pushcfunction(L, entry);
        return;
    }
    lua_pushlightuserdata(L, const_cast<MemberBinding*>(kept));
    lua_pushcclosure(L, &viaUpvalue<Fn>, 1);
}

template <template <int> class Pick> void pushByArity(lua_State* L, Runtime& rt, const MemberBinding& b) {
    switch (b.arity) {
    case 0: pushBound<Pick<0>::fn>(L, rt, b); return;
    case 1: pushBound<Pick<1>::fn>(L, rt, b); return;
    case 2: pushBound<Pick<2>::fn>(L, rt, b); return;
    case 3: pushBound<Pick<3>::fn>(L, rt, b); return;
    case 4: pushBound<Pick<4>::fn>(L, rt, b); return;
    case 5: pushBound<Pick<5>::fn>(L, rt, b); return;
    case 6: pushBound<Pick<6>::fn>(L, rt, b); return;
    case 7: pushBound<Pick<7>::fn>(L, rt, b); return;
    default: pushBound<Pick<8>::fn>(L, rt, b); return;
    }
}
template <int N> struct MethodNumbers {
    static constexpr SlotFn fn = &callMethodNumbers<N>;
};
template <int N> struct StaticNumbers {
    static constexpr SlotFn fn = &callStaticNumbers<N>;
};

MemberBinding methodBinding(const core::MethodGroup& group) {
    MemberBinding b;
    b.group = &group;
    b.owner = group.overloads.front()->owner;
    const core::Method& m = *group.overloads.front();
    if (group.overloads.size() == 1 && m.numberInvoke != nullptr && m.minArgs == m.params.size() &&
        m.params.size() <= static_cast<std::size_t>(kMaxNumberArity)) {
        b.numbers = &m;
        b.arity = static_cast<int>(m.params.size());
    }
    return b;
}

MemberBinding propertyBinding(const core::Property& p) {
    MemberBinding b;
    b.property = &p;
    b.owner = p.owner;
    return b;
}

} // namespace

int callMember(lua_State* L, Runtime& rt, const core::MethodGroup& group, core::Object* self, int first) {
    return invoke(L, rt, group, self, first);
}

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
    const MemberBinding b = methodBinding(group);
    if (b.numbers != nullptr)
        pushByArity<MethodNumbers>(L, rt, b);
    else
        pushBound<callMethod>(L, rt, b);
}

void pushStaticClosure(lua_State* L, Runtime& rt, const core::MethodGroup& group, int classTableIndex) {
    MemberBinding b = methodBinding(group);
    b.classTable = lua_topointer(L, classTableIndex);
    if (b.numbers != nullptr)
        pushByArity<StaticNumbers>(L, rt, b);
    else
        pushBound<callStatic>(L, rt, b);
}

void pushConstructorCall(lua_State* L, Runtime& rt, const core::MethodGroup& group) {
    pushBound<callConstructor>(L, rt, methodBinding(group));
}

void pushGetter(lua_State* L, Runtime& rt, const core::Property& p) { pushBound<getProperty>(L, rt, propertyBinding(p)); }
void pushSetter(lua_State* L, Runtime& rt, const core::Property& p) { pushBound<setProperty>(L, rt, propertyBinding(p)); }
void pushStaticGetter(lua_State* L, Runtime& rt, const core::Property& p) {
    pushBound<getStaticProperty>(L, rt, propertyBinding(p));
}
void pushStaticSetter(lua_State* L, Runtime& rt, const core::Property& p) {
    pushBound<setStaticProperty>(L, rt, propertyBinding(p));
}

} // namespace hearth::bridge
