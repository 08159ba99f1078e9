#pragma once
// A name host code knows when it is built (a script function's, a field's, a string it passes on every frame),
// kept in each Lua state as the interned Lua string it stands for: pushing it is one registry read instead of
// hashing and looking up its text. Made once (a static or a long-lived member); each state interns it on first
// use and keeps it until the state closes.
#include <atomic>
#include <string>
#include <string_view>

#include <lua.hpp>

#include "bridge/Runtime.h"

namespace hearth::bridge {

class LuaName {
public:
    explicit LuaName(std::string text)
        : text_(std::move(text)), id_(next_.fetch_add(1, std::memory_order_relaxed)),
          dotted_(text_.find('.') != std::string::npos) {}
    LuaName(const LuaName&) = delete;
    LuaName& operator=(const LuaName&) = delete;

    const std::string& text() const { return text_; }
    // A path ("Tbl.fn") rather than one name: function lookups walk it.
    bool dotted() const { return dotted_; }

    // Pushes the string on L, whose runtime is `rt`.
    void push(lua_State* L, Runtime& rt) const {
        if (const int ref = rt.nameRef(id_); ref != LUA_NOREF) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
            return;
        }
        intern(L, rt);
    }

private:
    void intern(lua_State* L, Runtime& rt) const;

    static inline std::atomic<int> next_{0};
    std::string text_;
    int id_;
    bool dotted_;
};

} // namespace hearth::bridge
