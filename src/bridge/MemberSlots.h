#pragma once
// A fixed table of plain C functions, each forwarding to the member binding stored in its slot. A member's
// closure built on a slot finds its binding with one array load instead of an upvalue read through the Lua
// API, which is a measurable part of a short host call. Slots are taken when a member closure is made and
// given back when the runtime that took them goes; when all are taken, callers fall back to upvalues.
#include <lua.hpp>

namespace hearth::bridge {

struct MemberBinding;
class Runtime;

using SlotFn = int (*)(lua_State* L, const MemberBinding& b);

class MemberSlots {
public:
    static constexpr int kCount = 2048;

    // The entry point bound to `fn` and `binding`, or nullptr when no slot is free.
    static lua_CFunction claim(SlotFn fn, const MemberBinding* binding);
    // Frees every slot whose binding belongs to `rt`.
    static void release(const Runtime* rt);
    static int used();
};

} // namespace hearth::bridge
