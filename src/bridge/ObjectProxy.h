#pragma once
// Host objects inside Lua: one full userdata per object, kept in a weak-valued registry table keyed by the
// object's address, so the same object always comes back as the same userdata (identity, ==, table keys).
// Its metatable is the proxy metatable of the object's registered class.
//
// Plain objects are shared-owned by their proxy and released when the proxy is collected. Engine objects are
// held weakly: once destroyed (isAlive() false) or freed, the proxy is "missing": it is never dereferenced,
// pushing the object pushes nil, and calling its members raises "object was destroyed". A proxy found under a
// recycled address is checked against the object's owner block, so it is never handed out for another object.
#include <cstdint>
#include <memory>

#include <lua.hpp>

#include "core/Object.h"
#include "core/TypeRegistry.h"

namespace hearth::bridge {

class Runtime;

struct Proxy {
    static constexpr std::uint64_t kMagic = 0x4865617274685078ull; // tells our userdata from foreign ones

    std::uint64_t magic = kMagic;
    core::Object* raw = nullptr;
    const core::ClassInfo* cls = nullptr; // the object's registered class, or nullptr
    std::shared_ptr<core::Object> strong;  // plain objects
    std::weak_ptr<core::Object> weak;      // engine objects

    // The object, or nullptr when it is missing.
    core::Object* get() const {
        if (strong) return raw;
        if (weak.expired() || !raw->isAlive()) return nullptr;
        return raw;
    }
    bool refersTo(const std::shared_ptr<core::Object>& object) const {
        if (strong) return strong == object;
        return !weak.owner_before(object) && !object.owner_before(weak);
    }
    // The object as a value: a strong or weak reference, or nil when missing.
    core::ObjectRef ref() const;
};

// The proxy at `index`, or nullptr when the value is not one of ours.
inline Proxy* toProxy(lua_State* L, int index) {
    void* p = lua_touserdata(L, index);
    if (p == nullptr || lua_objlen(L, index) != sizeof(Proxy)) return nullptr;
    auto* proxy = static_cast<Proxy*>(p);
    return proxy->magic == Proxy::kMagic ? proxy : nullptr;
}

// Pushes the object's proxy (creating it on first use), or nil for a null or missing object.
void pushObject(lua_State* L, Runtime& rt, std::shared_ptr<core::Object> object);
void pushObject(lua_State* L, Runtime& rt, const core::ObjectRef& ref);

// The metamethods every proxy metatable carries, and the plain metatable for unregistered classes.
int proxyGc(lua_State* L);
int proxyToString(lua_State* L);
void createPlainObjectMeta(lua_State* L, Runtime& rt);

// The global IsNull(v): true for nil and for proxies of missing objects. Scripts need it because a userdata
// never compares equal to nil in Lua 5.1.
int isNull(lua_State* L);

} // namespace hearth::bridge
