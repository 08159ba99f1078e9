#pragma once
// A fixed table of 300 plain entry points, Func_0 to Func_299, for members bound at run time. The Lua
// runtime keeps nothing of a registered C function but its address, while a run-time member is a callable
// with data of its own; binding one takes the next free slot, stores the callable there and hands out that
// slot's entry point, which forwards to it. Slots are handed out in order and never given back: once all are
// bound, GetFunc hands the callable back unchanged and the member cannot be registered.
#include <array>
#include <functional>
#include <variant>

#include <lua.hpp>

namespace hearth::host {

class StaticFuncs {
public:
    static constexpr int kSlots = 300;

    using Callable = std::function<int(lua_State*)>;
    // A plain entry point, or (no slot left) the callable itself, which the Lua runtime cannot register.
    using Bound = std::variant<lua_CFunction, Callable>;

    struct FuncItem {
        lua_CFunction staticFunc = nullptr;
        Callable manualFunc; // empty until GetFunc binds the slot
    };

    static StaticFuncs& inst();

    Bound GetFunc(Callable func);
    // Runs the callable bound to slot k; an unbound slot raises a Lua error.
    int RunFunc(int k, lua_State* L);

    int index() const { return index_; }
    int freeSlots() const { return kSlots - index_; }
    const FuncItem& item(int k) const { return list_[static_cast<std::size_t>(k)]; }

private:
    StaticFuncs();

    std::array<FuncItem, kSlots> list_;
    int index_ = 0;
};

} // namespace hearth::host
