#pragma once
// A script function held by host code (listeners, tweens, message handlers): a counted registry reference.
// The reference goes back to the state when the last CallableRef to it is dropped; off the main thread that
// release is queued and the state drains it (LuaState::collectReleased). Calling it runs the function on the
// main thread with the values as separate arguments and returns every result.
#include <memory>

#include <lua.hpp>

#include "core/Callable.h"
#include "core/Value.h"

namespace hearth::bridge {

class RefHub;
class Runtime;

class LuaFunction final : public core::Callable {
public:
    // Takes a reference to the function at `index`.
    static core::CallableRef fromStack(lua_State* L, Runtime& rt, int index);

    LuaFunction(std::shared_ptr<RefHub> hub, int ref) : hub_(std::move(hub)), ref_(ref) {}
    ~LuaFunction() override;

    // Throws core::Error with the Lua message and traceback when the function fails, "stack overflow" when
    // the arguments do not fit, and a clear error off the main thread or after the state was closed.
    core::Values call(const core::Value* args, std::size_t count) override;
    using core::Callable::call;
    std::string describe() const override;

    // Pushes the function when it belongs to the runtime's state; false (nothing pushed) otherwise.
    bool pushTo(lua_State* L, const Runtime& rt) const;

private:
    std::shared_ptr<RefHub> hub_;
    int ref_;
};

} // namespace hearth::bridge
