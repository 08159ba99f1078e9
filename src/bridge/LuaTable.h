#pragma once
// A script table held by host code (a script component's table, an options table): a counted registry
// reference like LuaFunction. Reads and writes honour the table's metamethods (script classes keep their
// methods behind __index) and run in protected mode, so a failing metamethod surfaces as core::Error.
#include <memory>

#include <lua.hpp>

#include "core/Callable.h"
#include "core/Value.h"

namespace hearth::bridge {

class RefHub;
class Runtime;

class LuaTable final : public core::ScriptTable {
public:
    static core::TableRef fromStack(lua_State* L, Runtime& rt, int index);

    LuaTable(std::shared_ptr<RefHub> hub, int ref) : hub_(std::move(hub)), ref_(ref) {}
    ~LuaTable() override;

    core::Value get(std::string_view key) const override;
    core::Value get(std::int64_t index) const override;
    void set(std::string_view key, const core::Value& value) override;
    void set(std::int64_t index, const core::Value& value) override;
    std::size_t length() const override;

    bool pushTo(lua_State* L, const Runtime& rt) const;

private:
    Runtime& runtime() const; // throws when the state is gone or this is not the main thread
    template <class PushKey> core::Value getWith(PushKey pushKey) const;
    template <class PushKey> void setWith(PushKey pushKey, const core::Value& value);

    std::shared_ptr<RefHub> hub_;
    int ref_;
};

} // namespace hearth::bridge
