/*
 * Errors cross between host and scripts here in both directions. A host call runs through
 * lua_pcall with tracebackHandler as its message handler; on a nonzero status throwFailure has
 * takeFailure read the text and cut the stack back, then throws core::Error. In the other
 * direction the text of a caught exception waits in a thread-local string between stashError and
 * raiseStashedError. HandlerSlot objects form a per-thread chain that must be unwound innermost
 * first.
 */
#include "bridge/ProtectedCall.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/MemoryBudget.h"
#include "bridge/RefHub.h"
#include "bridge/Runtime.h"
#include "bridge/StackGuard.h"
#include "bridge/debug/ScriptObservers.h"
#include "core/Error.h"
#include "core/Log.h"

namespace hearth::bridge {

void stackMismatch(const char* where, int expected, int actual) {
    char line[160];
    std::snprintf(line, sizeof line, "bridge: %s left the Lua stack at %d, expected %d", where, actual, expected);
    core::Log::error(line);
    std::abort();
}

int tracebackHandler(lua_State* L) {
    if (debug::ScriptObservers::errorRaised != nullptr) debug::ScriptObservers::errorRaised(L);
    const char* message = lua_tostring(L, 1);
    if (message == nullptr) {
        // A __tostring that returns something other than a string falls through to the type-name
        // text, so message is never null below.
        if (luaL_callmeta(L, 1, "__tostring") && lua_isstring(L, -1))
            message = lua_tostring(L, -1);
        else
            message = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
    if (std::strstr(message, "\nstack traceback:") != nullptr) {
        lua_pushstring(L, message);
        return 1;
    }
    // Level 1 starts the trace at the function that raised the error, leaving out this handler.
    luaL_traceback(L, L, message, 1);
    return 1;
}

std::string errorText(lua_State* L, int index) {
    std::size_t len = 0;
    if (const char* s = lua_tolstring(L, index, &len)) return std::string(s, len);
    return std::string("(error object is a ") + luaL_typename(L, index) + " value)";
}

std::string takeFailure(lua_State* L, int status, int top) {
    // The text is copied first: once the stack is cut, the collection below may free the Lua
    // string.
    std::string message = errorText(L, -1);
    lua_settop(L, top);
    void* data = nullptr;
    // The allocator's data pointer is a MemoryBudget only if the state allocates through
    // MemoryBudget::allocate, hence the comparison before the cast.
    MemoryBudget* budget = lua_getallocf(L, &data) == &MemoryBudget::allocate ? static_cast<MemoryBudget*>(data) : nullptr;
    const bool refused = budget != nullptr && budget->takeRefused();
    if (status != LUA_ERRMEM && !refused) return message;
    lua_gc(L, LUA_GCCOLLECT, 0);
    constexpr std::string_view kMemory = "not enough memory";
    if (budget != nullptr && budget->limit() != 0 && message.starts_with(kMemory)) {
        char limit[96];
        // Bytes to whole megabytes, rounded down: a limit of 67108864 gives 64.
        std::snprintf(limit, sizeof limit, " (the Lua state's memory limit is %zu MB)", budget->limit() >> 20);
        message.insert(kMemory.size(), limit);
    }
    return message;
}

void pushTraceback(lua_State* L, const Runtime& rt) { lua_rawgeti(L, LUA_REGISTRYINDEX, rt.traceback); }

int tryUnderHandler(lua_State* L, int handler, int nargs, int nresults) {
    return lua_pcall(L, nargs, nresults, handler);
}

int callUnderHandler(lua_State* L, int handler, int nargs, int nresults) {
    return callUnderHandler(L, handler, nargs, nresults, handler - 1);
}

int callUnderHandler(lua_State* L, int handler, int nargs, int nresults, int failTop) {
    // With two arguments and a top of 6 the function sits at 4; three results then fill 4 to 6,
    // and 6 - 4 + 1 returns 3.
    const int function = lua_gettop(L) - nargs;
    if (const int status = tryUnderHandler(L, handler, nargs, nresults); status != 0) throwFailure(L, status, failTop);
    return lua_gettop(L) - function + 1;
}

void throwFailure(lua_State* L, int status, int failTop) { throw core::Error(takeFailure(L, status, failTop)); }

HandlerSlot::HandlerSlot(const Runtime& rt) : hub_(rt.hub), L_(rt.L), outer_(innermost_) {
    pushTraceback(L_, rt);
    index_ = lua_gettop(L_);
    innermost_ = this;
}

HandlerSlot::~HandlerSlot() {
    // Unlinked before the early return, or a closed state would leave innermost_ pointing at a
    // dead slot.
    innermost_ = outer_;
    if (hub_->state() != L_) return; // the state was closed meanwhile
    if (lua_gettop(L_) == index_)
        lua_pop(L_, 1);
    else if (lua_gettop(L_) > index_)
        lua_remove(L_, index_);
}

int protectedCall(lua_State* L, const Runtime& rt, int nargs, int nresults) {
    const int base = lua_gettop(L) - nargs; // the function
    pushTraceback(L, rt);
    // The handler goes in under the function: with a top of 5 and two arguments it takes index 3
    // and the function moves to 4. Removing it afterwards slides the results down to start at 3.
    lua_insert(L, base);
    const int n = callUnderHandler(L, base, nargs, nresults);
    lua_remove(L, base);
    return n;
}

namespace {
thread_local std::string stashed;
} // namespace

void stashError(const char* message) { stashed = message; }

void raiseStashedError(lua_State* L) {
    luaL_where(L, 1);
    lua_pushlstring(L, stashed.data(), stashed.size());
    // Cleared here because lua_error doesn't return; Lua already holds its own copy.
    stashed.clear();
    lua_concat(L, 2);
    lua_error(L);
    __builtin_unreachable();
}

void pushErrorMessage(lua_State* L, const std::string& message) {
    luaL_where(L, 1);
    lua_pushlstring(L, message.data(), message.size());
    lua_concat(L, 2);
}

} // namespace hearth::bridge
