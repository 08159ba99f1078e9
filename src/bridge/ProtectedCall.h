#pragma once
// The two crossings of the error boundary, each at exactly one place:
//  - host -> script: protectedCall() runs a Lua function under the bridge's traceback handler; a Lua error
//    becomes core::Error carrying the Lua message and the traceback, with the stack restored.
//  - script -> host: guarded() runs a binding body; a std::exception thrown inside becomes a Lua error carrying
//    its message, raised with lua_error only after the catch block has ended.
#include <exception>
#include <memory>
#include <string>

#include <lua.hpp>

namespace hearth::bridge {

class RefHub;
class Runtime;

// The message handler: turns the error value into text (via __tostring if it has one) and appends the
// traceback, unless the text carries one already (an error rethrown from a handler that traced it).
int tracebackHandler(lua_State* L);

// The one place where host code calls into scripts. The traceback handler (pushTraceback) sits at `handler`,
// the function and its `nargs` arguments above it. Success: the results (`nresults`, or all of them with
// LUA_MULTRET) are left above the handler and their number is returned. A Lua error cuts the stack back to
// below the handler and throws core::Error with the Lua message and the traceback.
int callUnderHandler(lua_State* L, int handler, int nargs, int nresults);
// The same, with the stack cut back to `failTop` on a Lua error (for a handler that stays: a batch's slot).
int callUnderHandler(lua_State* L, int handler, int nargs, int nresults, int failTop);
// Its form for a fixed number of results, inline for the typed calls: nothing to count afterwards.
[[noreturn]] void throwFailure(lua_State* L, int status, int failTop);
inline void callFixedUnderHandler(lua_State* L, int handler, int nargs, int nresults, int failTop) {
    if (const int status = lua_pcall(L, nargs, nresults, handler); status != 0) throwFailure(L, status, failTop);
}
// The typed calls' form: the handler was pushed just below the function, so its position and the height to cut
// back to on a Lua error (below the handler) are both known from the top of the stack.
inline void callAboveHandler(lua_State* L, int nargs, int nresults) {
    if (const int status = lua_pcall(L, nargs, nresults, -(nargs + 2)); status != 0)
        throwFailure(L, status, lua_gettop(L) - 2);
}
// The same call for callers whose contract hands a failure on as a status (the beats): returns lua_pcall's
// status; on a Lua error the handler stays and the message (with its traceback) sits above it.
int tryUnderHandler(lua_State* L, int handler, int nargs, int nresults);
void pushTraceback(lua_State* L, const Runtime& rt);

// Keeps the traceback handler in a slot of L's stack while it lives, so that the calls of a batch (a drain of
// messages, a frame's calls) find it there instead of fetching it each time. It must end with the stack back at
// the height it left (every call restores the stack it found). Batches nest; a call looks at the innermost.
class HandlerSlot {
public:
    explicit HandlerSlot(const Runtime& rt);
    ~HandlerSlot();
    HandlerSlot(const HandlerSlot&) = delete;
    HandlerSlot& operator=(const HandlerSlot&) = delete;

    // The handler's position for a call about to be pushed on L: the innermost batch's slot when it belongs to
    // L and is reachable from here (a call made from inside a binding sees another stack frame), else the
    // handler is pushed and its new position returned.
    static int handlerFor(lua_State* L, const Runtime& rt) { return handlerFor(L, rt, lua_gettop(L)); }
    // The same when the caller knows the stack height (`top`).
    static int handlerFor(lua_State* L, const Runtime& rt, int top) {
        const HandlerSlot* open = innermost_;
        if (open && open->L_ == L && open->index_ <= top && lua_tocfunction(L, open->index_) == tracebackHandler)
            return open->index_;
        pushTraceback(L, rt);
        return top + 1;
    }

private:
    static inline thread_local HandlerSlot* innermost_ = nullptr;
    std::shared_ptr<RefHub> hub_; // tells whether the state is still open when the batch ends
    lua_State* L_;
    int index_;
    HandlerSlot* outer_;
};

// The same for a function already on the stack below its `nargs` arguments: on success the function and
// arguments are replaced by the results; on a Lua error the stack is back to its height below the function.
int protectedCall(lua_State* L, const Runtime& rt, int nargs, int nresults);

// The error value at `index` as text, for errors that did not pass through the traceback handler.
std::string errorText(lua_State* L, int index);

// After a call or load that failed with `status` (the error value on top): its text, with the stack cut back
// to `top`. When the failure came from memory (a memory error, or any error of a call during which the state's
// memory budget refused a growth: a script may catch "not enough memory" and raise it again), a full
// collection gives back what the failed call left behind (LuaJIT never collects in an emergency, so without
// it the next call would fail too), and a text that starts with "not enough memory" names the state's limit.
std::string takeFailure(lua_State* L, int status, int top);

// Pushes "<script position>: <message>" (the position of the Lua code that called the current C function).
void pushErrorMessage(lua_State* L, const std::string& message);

// Keeps the message of a caught exception (thread-local storage, so nothing with a destructor is alive when
// the Lua error unwinds) / raises it as a Lua error: "<script position>: <message>".
void stashError(const char* message);
[[noreturn]] void raiseStashedError(lua_State* L);

// Runs `body` (returning the number of results it pushed). Any std::exception it throws becomes a Lua error
// with its message; lua_error runs after the catch block has ended.
template <class Body> inline int guarded(lua_State* L, Body&& body) {
    try {
        return body();
    } catch (const std::exception& e) {
        stashError(e.what());
    }
    raiseStashedError(L);
}

} // namespace hearth::bridge
