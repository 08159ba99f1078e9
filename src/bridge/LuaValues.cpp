/*
 * Converts values between the host and the Lua stack, one stack slot per value. The inline fast
 * paths in the header handle the commonest kinds and hand the rest to the two slow functions here,
 * which switch on the kind or the Lua type. Both directions lean on references stored in the
 * runtime: metatables for vectors and colours, constructors for 64-bit cdata, and the metatable
 * that frees boxed callables. Those must be in place before the values that need them are pushed.
 */
#include "bridge/LuaValues.h"

#include <typeinfo>

#include <cstring>

#include "bridge/ArgBuffer.h"
#include "bridge/LuaFunction.h"
#include "bridge/LuaTable.h"
#include "bridge/ObjectProxy.h"
#include "bridge/ProtectedCall.h"
#include "bridge/Runtime.h"
#include "core/Error.h"

namespace hearth::bridge {

namespace {

constexpr int kCData = 10; // LuaJIT's type tag for cdata (lua.h has no name for it)

// The userdata that keeps a host callable alive inside the closure standing for it.
struct CallableBox {
    core::CallableRef fn;
};

// True when n survives a round trip through double. 9007199254740993 (2^53 + 1) rounds to
// 9007199254740992 and fails. The range test comes first because INT64_MAX rounds up to 2^63, and
// casting that back would be undefined.
bool fitsDouble(std::int64_t n) {
    const double d = static_cast<double>(n);
    return d >= -9223372036854775808.0 && d < 9223372036854775808.0 && static_cast<std::int64_t>(d) == n;
}
bool fitsDouble(std::uint64_t n) {
    const double d = static_cast<double>(n);
    // Same guard as the signed form: UINT64_MAX rounds up to 2^64, which must be rejected before
    // the cast.
    return d < 18446744073709551616.0 && static_cast<std::uint64_t>(d) == n;
}

// Builds a table of n named fields from f, so names and f must both hold at least n entries.
void pushVector(lua_State* L, Runtime& rt, ValueType type, const float* f, const char* const* names, int n) {
    lua_createtable(L, 0, n);
    for (int i = 0; i < n; ++i) {
        lua_pushstring(L, names[i]);
        lua_pushnumber(L, f[i]);
        lua_rawset(L, -3);
    }
    const int meta = rt.valueMetas[static_cast<int>(type)];
    // Until a metatable is registered for this type the result is a plain table, which readTable
    // would give back as a table handle, not as a vector.
    if (meta != LUA_NOREF) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, meta);
        lua_setmetatable(L, -2);
    }
}

constexpr const char* kXyzw[] = {"x", "y", "z", "w"};
constexpr const char* kRgba[] = {"r", "g", "b", "a"};

// Reads the fields raw, so no metamethod runs. A missing or non-numeric field becomes 0. The index
// must be absolute, because the name pushed first would shift a negative one.
void readFields(lua_State* L, int index, float* f, const char* const* names, int n) {
    for (int i = 0; i < n; ++i) {
        lua_pushstring(L, names[i]);
        lua_rawget(L, index);
        f[i] = static_cast<float>(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
}

// Looks the table's metatable up as a key in the registered kinds. A metatable that is not there
// gives nil, which lua_tointeger turns into 0. The final pop removes the metatable, the kinds
// table and the lookup result.
ValueType valueTypeOf(lua_State* L, Runtime& rt, int index) {
    if (!lua_getmetatable(L, index)) return ValueType::None;
    lua_rawgeti(L, LUA_REGISTRYINDEX, rt.valueKinds);
    lua_pushvalue(L, -2);
    lua_rawget(L, -2);
    const auto type = static_cast<ValueType>(lua_tointeger(L, -1));
    lua_pop(L, 3);
    return type;
}

core::Value readTable(lua_State* L, Runtime& rt, int index) {
    float f[4] = {0, 0, 0, 0};
    switch (valueTypeOf(L, rt, index)) {
    case ValueType::Vector2: readFields(L, index, f, kXyzw, 2); return core::Vector2{f[0], f[1]};
    case ValueType::Vector3: readFields(L, index, f, kXyzw, 3); return core::Vector3{f[0], f[1], f[2]};
    case ValueType::Vector4: readFields(L, index, f, kXyzw, 4); return core::Vector4{f[0], f[1], f[2], f[3]};
    case ValueType::Quaternion: readFields(L, index, f, kXyzw, 4); return core::Quaternion{f[0], f[1], f[2], f[3]};
    case ValueType::Color: readFields(L, index, f, kRgba, 4); return core::Color{f[0], f[1], f[2], f[3]};
    case ValueType::None: break;
    }
    return LuaTable::fromStack(L, rt, index);
}

core::Value readFunction(lua_State* L, Runtime& rt, int index) {
    // A closure made by pushCallable is unwrapped to the callable inside it, so a host function
    // that passes through Lua comes back as the same object instead of being wrapped again.
    if (lua_tocfunction(L, index) == &callHostCallable && lua_getupvalue(L, index, 1) != nullptr) {
        auto* box = static_cast<CallableBox*>(lua_touserdata(L, -1));
        core::CallableRef fn = box != nullptr ? box->fn : nullptr;
        lua_pop(L, 1);
        if (fn) return fn;
    }
    return LuaFunction::fromStack(L, rt, index);
}

void pushCallable(lua_State* L, Runtime& rt, const core::CallableRef& fn) {
    if (!fn) {
        lua_pushnil(L);
        return;
    }
    // Both handle classes are final: comparing the dynamic type is the cheap form of the cast.
    if (typeid(*fn) == typeid(LuaFunction) && static_cast<const LuaFunction*>(fn.get())->pushTo(L, rt)) return;
    // The callable is constructed before the metatable is attached, so __gc can never run on raw
    // memory. A Lua function handle that pushTo declines is boxed here like any host callable.
    new (lua_newuserdata(L, sizeof(CallableBox))) CallableBox{fn};
    lua_rawgeti(L, LUA_REGISTRYINDEX, rt.callableMeta);
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, &rt);
    // The closure takes both values off the stack: upvalue 1 is the box, upvalue 2 the runtime
    // pointer. readFunction and callHostCallable rely on this order.
    lua_pushcclosure(L, &callHostCallable, 2);
}

void pushTable(lua_State* L, Runtime& rt, const core::TableRef& t) {
    if (t && typeid(*t) == typeid(LuaTable) && static_cast<const LuaTable*>(t.get())->pushTo(L, rt)) return;
    // A table handle of another state cannot cross; nil is the honest value.
    lua_pushnil(L);
}

int callableBoxGc(lua_State* L) {
    // Only the destructor runs, dropping the box's share of the callable; the memory belongs to
    // Lua, which frees it itself.
    static_cast<CallableBox*>(lua_touserdata(L, 1))->~CallableBox();
    return 0;
}

} // namespace

// Calling the constructor with no arguments makes a fresh cdata, whose payload is then overwritten
// with the bytes of n. Passing n as a Lua number instead would round it.
void pushInt64(lua_State* L, Runtime& rt, std::int64_t n) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, rt.int64Type);
    lua_call(L, 0, 1);
    std::memcpy(const_cast<void*>(lua_topointer(L, -1)), &n, sizeof n);
}

void pushUInt64(lua_State* L, Runtime& rt, std::uint64_t n) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, rt.uint64Type);
    lua_call(L, 0, 1);
    std::memcpy(const_cast<void*>(lua_topointer(L, -1)), &n, sizeof n);
}

bool readInteger64(lua_State* L, Runtime& rt, int index, core::Value& out) {
    if (lua_type(L, index) == LUA_TNUMBER) {
        out = core::Value(lua_tonumber(L, index));
        return true;
    }
    if (lua_type(L, index) != kCData) return false;
    // Made absolute before anything is pushed: with 5 slots in use, -1 becomes 5 and still names
    // the cdata after the helper and its argument go on top.
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    lua_rawgeti(L, LUA_REGISTRYINDEX, rt.cdataKind);
    lua_pushvalue(L, index);
    lua_call(L, 1, 1);
    bool ok = true;
    // The helper answers with a string for 64-bit integers, whose first letter tells signed ('i')
    // from unsigned, and with a number for other numeric cdata. Any other answer means failure and
    // leaves out untouched.
    if (lua_type(L, -1) == LUA_TSTRING) {
        const char kind = *lua_tostring(L, -1);
        const void* p = lua_topointer(L, index);
        if (kind == 'i') {
            std::int64_t n;
            std::memcpy(&n, p, sizeof n);
            out = core::Value(n);
        } else {
            std::uint64_t n;
            std::memcpy(&n, p, sizeof n);
            out = core::Value(n);
        }
    } else if (lua_type(L, -1) == LUA_TNUMBER) {
        out = core::Value(lua_tonumber(L, -1));
    } else {
        ok = false;
    }
    lua_pop(L, 1);
    return ok;
}

void pushValueSlow(lua_State* L, Runtime& rt, const core::Value& v) {
    using K = core::ValueKind;
    switch (v.kind()) {
    case K::Nil: lua_pushnil(L); return;
    case K::Bool: lua_pushboolean(L, v.asBool()); return;
    case K::Int8:
    case K::UInt8:
    case K::Int16:
    case K::UInt16:
    case K::Int32:
    case K::UInt32:
    case K::Float:
    case K::Double: lua_pushnumber(L, v.asNumber()); return;
    case K::Int64: {
        const std::int64_t n = v.raw<std::int64_t>();
        // A plain number is preferred whenever it is exact, since LuaJIT compares cdata table keys
        // by identity, so equal 64-bit cdata would not find each other's entries.
        if (fitsDouble(n))
            lua_pushnumber(L, static_cast<lua_Number>(n));
        else
            pushInt64(L, rt, n);
        return;
    }
    case K::UInt64: {
        const std::uint64_t n = v.raw<std::uint64_t>();
        if (fitsDouble(n))
            lua_pushnumber(L, static_cast<lua_Number>(n));
        else
            pushUInt64(L, rt, n);
        return;
    }
    case K::String:
    case K::Bytes: {
        const std::string& s = v.asText();
        lua_pushlstring(L, s.data(), s.size());
        return;
    }
    case K::Object: pushObject(L, rt, v.objectRef()); return;
    case K::Table: pushTable(L, rt, v.asTable()); return;
    case K::Function: pushCallable(L, rt, v.asFunction()); return;
    case K::Results: // several results where one value is pushed: they travel as a table
    case K::Array: {
        const core::Values& items = v.kind() == K::Array ? v.asArray() : v.asResults();
        lua_createtable(L, static_cast<int>(items.size()), 0);
        // Host index 0 lands at Lua key 1. Nested arrays recurse through pushValue, and a nil item
        // leaves a hole in the table.
        for (std::size_t i = 0; i < items.size(); ++i) {
            pushValue(L, rt, items[i]);
            lua_rawseti(L, -2, static_cast<int>(i + 1));
        }
        return;
    }
    case K::Vector2: {
        const auto x = v.asVector2();
        const float f[] = {x.x, x.y};
        pushVector(L, rt, ValueType::Vector2, f, kXyzw, 2);
        return;
    }
    case K::Vector3: {
        const auto x = v.asVector3();
        const float f[] = {x.x, x.y, x.z};
        pushVector(L, rt, ValueType::Vector3, f, kXyzw, 3);
        return;
    }
    case K::Vector4: {
        const auto x = v.asVector4();
        const float f[] = {x.x, x.y, x.z, x.w};
        pushVector(L, rt, ValueType::Vector4, f, kXyzw, 4);
        return;
    }
    case K::Quaternion: {
        const auto x = v.asQuaternion();
        const float f[] = {x.x, x.y, x.z, x.w};
        pushVector(L, rt, ValueType::Quaternion, f, kXyzw, 4);
        return;
    }
    case K::Color: {
        const auto x = v.asColor();
        const float f[] = {x.r, x.g, x.b, x.a};
        pushVector(L, rt, ValueType::Color, f, kRgba, 4);
        return;
    }
    }
    // Reached only by a kind the switch does not list; pushing nil keeps the promise of exactly
    // one new slot.
    lua_pushnil(L);
}

core::Value readValueSlow(lua_State* L, Runtime& rt, int index) {
    switch (lua_type(L, index)) {
    case LUA_TBOOLEAN: return core::Value(lua_toboolean(L, index) != 0);
    case LUA_TNUMBER: return core::Value(lua_tonumber(L, index));
    case LUA_TSTRING: {
        std::size_t len = 0;
        const char* s = lua_tolstring(L, index, &len);
        // Built with the explicit length, so zero bytes inside the string are kept.
        return core::Value(std::string(s, len));
    }
    case LUA_TTABLE: return readTable(L, rt, index < 0 ? lua_gettop(L) + index + 1 : index);
    case LUA_TFUNCTION: return readFunction(L, rt, index);
    case LUA_TUSERDATA:
        if (Proxy* p = toProxy(L, index)) return core::Value(p->ref());
        return core::Value();
    case kCData: {
        core::Value out;
        // The return value can be ignored: on failure out stays a default value, which is nil.
        readInteger64(L, rt, index, out);
        return out;
    }
    default: return core::Value();
    }
}

int callHostCallable(lua_State* L) {
    auto* box = static_cast<CallableBox*>(lua_touserdata(L, lua_upvalueindex(1)));
    auto* rt = static_cast<Runtime*>(lua_touserdata(L, lua_upvalueindex(2)));
    return guarded(L, [&] {
        // The count is taken before any conversion, so the loop covers exactly the script's
        // arguments.
        const int n = lua_gettop(L);
        ArgBuffer args(static_cast<std::size_t>(n));
        for (int i = 1; i <= n; ++i) args.push(readValue(L, *rt, i));
        core::Values results = box->fn->call(args.data(), args.size());
        // Room is reserved before the first result is pushed. The results become separate return
        // values, not a table: three results give the script three values.
        if (!lua_checkstack(L, static_cast<int>(results.size()) + 1)) throw core::Error("stack overflow");
        for (const core::Value& r : results) pushValue(L, *rt, r);
        return static_cast<int>(results.size());
    });
}

void createCallableMeta(lua_State* L, Runtime& rt) {
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, callableBoxGc);
    lua_setfield(L, -2, "__gc");
    // luaL_ref pops the metatable and keeps it in the registry; pushCallable needs this reference,
    // so this must run before any host callable is pushed.
    rt.callableMeta = luaL_ref(L, LUA_REGISTRYINDEX);
}

void push(lua_State* L, const core::Value& value) {
    // The runtime is looked up from the state on each call, so code that already holds it should
    // use pushValue directly.
    Runtime* rt = Runtime::from(L);
    if (rt == nullptr) throw core::Error("this Lua state has no bridge runtime");
    pushValue(L, *rt, value);
}

core::Value read(lua_State* L, int index) {
    Runtime* rt = Runtime::from(L);
    if (rt == nullptr) throw core::Error("this Lua state has no bridge runtime");
    return readValue(L, *rt, index);
}

} // namespace hearth::bridge
