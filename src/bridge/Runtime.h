#pragma once
// What the bridge keeps per Lua state: registry references to its helper tables and functions, the per-class
// Lua data, the file reader and the reference hub. One Runtime lives beside each LuaState and is reachable from
// every C function the bridge registers (as an upvalue on hot paths, through the registry elsewhere).
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <lua.hpp>

#include "bridge/RefHub.h"
#include "core/TypeRegistry.h"

namespace hearth::bridge {

class Runtime;

// The Lua side of one registered class in one state. ClassInfo::bridgeData points at the entry of the state
// that last used the class, so lookups for the usual single state are one pointer compare.
struct ClassData {
    Runtime* runtime = nullptr;
    const core::ClassInfo* info = nullptr;
    int meta = LUA_NOREF;  // the metatable of the class's proxies
    int table = LUA_NOREF; // the class table scripts see (statics, constructor)
    // Members added by hand to the class's instances (ManualBinding::openInstances): name -> function.
    int manualMethods = LUA_NOREF, manualGetters = LUA_NOREF, manualSetters = LUA_NOREF;
};

// What a member's C closure needs. Kept by the runtime (stable addresses) for the life of the state and
// reached through a member slot, or through the closure's upvalue when no slot was free.
struct MemberBinding {
    const core::MethodGroup* group = nullptr;
    const core::Property* property = nullptr;
    const core::ClassInfo* owner = nullptr;  // the class that declared the member
    const core::Method* numbers = nullptr;   // the group's one overload, when it has the all-number shortcut
    int arity = 0;                           // its parameter count
    const void* classTable = nullptr;        // statics: the class table (a ':' call passes it first)
    Runtime* runtime = nullptr;
};

// Which bridge value type a metatable stands for (Vector2 ... Color), as stored in the value-kind table.
enum class ValueType : int { None = 0, Vector2, Vector3, Vector4, Quaternion, Color };

class Runtime {
public:
    using FileReader = std::function<std::optional<std::string>(const std::string& fileName)>;

    explicit Runtime(lua_State* L);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime of the state that L (or any of its coroutines) belongs to; nullptr for foreign states.
    static Runtime* from(lua_State* L);

    // This state's data for a class, created empty on first use.
    ClassData& classData(const core::ClassInfo* info) {
        auto* d = static_cast<ClassData*>(info->bridgeData);
        if (d != nullptr && d->runtime == this) return *d;
        return adoptClass(info);
    }

    lua_State* const L;
    std::shared_ptr<RefHub> hub;
    FileReader reader;
    const core::TypeRegistry* registry = nullptr; // where run-time class lookups search

    // Registry references, filled by the LuaState constructor.
    int traceback = LUA_NOREF;       // the message handler of every protected call
    int proxies = LUA_NOREF;         // weak-valued: object address -> proxy
    int valueKinds = LUA_NOREF;      // metatable -> ValueType number
    int valueMetas[6] = {LUA_NOREF, LUA_NOREF, LUA_NOREF, LUA_NOREF, LUA_NOREF, LUA_NOREF}; // by ValueType
    int int64Type = LUA_NOREF;       // ffi ctype int64_t (calling it makes a zero cdata)
    int uint64Type = LUA_NOREF;      // ffi ctype uint64_t
    int cdataKind = LUA_NOREF;       // function(v) -> "i", "u", a number or nil
    int plainMeta = LUA_NOREF;       // metatable of objects whose class is not registered
    int callableMeta = LUA_NOREF;    // metatable of the userdata holding a host callable
    int tableGet = LUA_NOREF;        // protected t[k]
    int tableSet = LUA_NOREF;        // protected t[k] = v
    int indexFactories = LUA_NOREF;  // table of the Lua __index/__newindex factories
    int beatEntries[3] = {LUA_NOREF, LUA_NOREF, LUA_NOREF}; // update, late update, fixed update

    // The registry reference of the interned string of the LuaName numbered `id` (LuaName.h), LUA_NOREF before
    // its first use in this state.
    int nameRef(int id) const { return static_cast<std::size_t>(id) < names_.size() ? names_[id] : LUA_NOREF; }
    void setNameRef(int id, int ref) {
        if (static_cast<std::size_t>(id) >= names_.size()) names_.resize(static_cast<std::size_t>(id) + 1, LUA_NOREF);
        names_[id] = ref;
    }

    const MemberBinding* addBinding(const MemberBinding& b) {
        bindings_.push_back(b);
        bindings_.back().runtime = this;
        return &bindings_.back();
    }

private:
    ClassData& adoptClass(const core::ClassInfo* info);

    std::unordered_map<const core::ClassInfo*, ClassData> classes_;
    std::deque<MemberBinding> bindings_;
    std::vector<int> names_;
};

} // namespace hearth::bridge
