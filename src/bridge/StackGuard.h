#pragma once
// Checks that a binding leaves the Lua stack as it found it (plus an expected number of results). Active in
// builds without NDEBUG, or with HEARTH_STACK_CHECKS=1; otherwise it compiles to nothing. A mismatch is a bug
// in the bridge, so it logs the two heights and aborts rather than letting the stack drift.
#include <exception>

#include <lua.hpp>

#if !defined(HEARTH_STACK_CHECKS)
#if defined(NDEBUG)
#define HEARTH_STACK_CHECKS 0
#else
#define HEARTH_STACK_CHECKS 1
#endif
#endif

namespace hearth::bridge {

[[noreturn]] void stackMismatch(const char* where, int expected, int actual);

class StackGuard {
public:
#if HEARTH_STACK_CHECKS
    StackGuard(lua_State* L, const char* where, int delta = 0)
        : L_(L), where_(where), start_(lua_gettop(L)), delta_(delta), exceptions_(std::uncaught_exceptions()) {}
    ~StackGuard() {
        // While an exception unwinds, the thrower has restored the stack to where it began, without results.
        const int expected = std::uncaught_exceptions() > exceptions_ ? start_ : start_ + delta_;
        if (lua_gettop(L_) != expected) stackMismatch(where_, expected, lua_gettop(L_));
    }
    // For results whose number is known only at the end (LUA_MULTRET calls).
    void setDelta(int delta) { delta_ = delta; }

private:
    lua_State* L_;
    const char* where_;
    int start_;
    int delta_;
    int exceptions_;
#else
    StackGuard(lua_State*, const char*, int = 0) {}
    void setDelta(int) {}
#endif
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;
};

} // namespace hearth::bridge
