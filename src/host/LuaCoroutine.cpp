/*
 * Turns a script's wait into an engine routine that ends by calling a Lua function. A script calls
 * a wrapper defined in strCo, the wrapper passes a callback to a native function here, and the
 * native starts waitThen or yieldThen on the behaviour in behaviourRef and hands the routine's
 * handle back to Lua. Once the routine is past its co_await, the callback reaches _resume, which
 * continues the coroutine if its wait is still pending. Register has to run first: it installs
 * both layers and sets the behaviour, without which starting or stopping a routine raises an
 * error.
 */
#include "host/LuaCoroutine.h"

#include "bridge/LuaState.h"
#include "bridge/LuaValues.h"
#include "bridge/ProtectedCall.h"
#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "engine/object/Behaviour.h"
#include "engine/object/RoutineScheduler.h"

namespace hearth::host {

namespace {

// One reference for the whole process: a second Register replaces it for every Lua state.
core::ObjectRef behaviourRef;

engine::Behaviour& runner() {
    engine::Behaviour* b = LuaCoroutine::mb();
    if (!b) throw core::Error("script waits need the script host, which is not running");
    return *b;
}

// Takes both parameters by value, because the routine's frame outlives the native call that
// started it; references to that call's locals would dangle after the first suspension.
engine::Routine waitThen(engine::Wait wait, core::CallableRef callback) {
    co_await wait;
    if (callback) callback->call();
}

// WrapLuaCoroutine's routine: the function runs every frame while it returns true.
engine::Routine wrappedRoutine(core::CallableRef func) {
    // The function is called before the first wait, so one that returns false at once ends the
    // routine without a frame passing. Results of true, true, false make three calls with two
    // frame waits between them. Returning nothing counts as false, and an empty function ends the
    // routine without a call.
    for (;;) {
        if (!func) co_return;
        core::Values r = func->call();
        if (r.empty() || !r[0].truthy()) co_return;
        co_await engine::nextFrame();
    }
}

// Picks the wait by the target's type, then calls back once, whichever branch ran. A wrapped
// function is run here as a nested routine; a started routine is polled once a frame until the
// scheduler no longer runs it. A handle whose routine has already ended passes the loop without
// waiting, so the callback can come before the native call returns.
engine::Routine yieldThen(core::Value target, core::CallableRef callback) {
    if (auto* routine = target.as<RoutineObject>()) {
        if (routine->isWrapped) {
            co_await wrappedRoutine(routine->wrapped);
        } else {
            while (engine::RoutineScheduler::instance().isRunning(routine->handle)) co_await engine::nextFrame();
        }
    } else if (auto* op = target.as<engine::AsyncOperation>()) {
        co_await *op;
    } else {
        co_await engine::nextFrame(); // nil, and any other value, waits one frame
    }
    if (callback) callback->call();
}

core::CallableRef callbackAt(lua_State* L, int index) {
    core::Value v = bridge::read(L, index);
    if (!v.isFunction()) throw core::Error("a callback function is expected");
    return v.asFunction();
}

// The returned 1 is the number of Lua results: the wrapper receives this object and keeps it in
// `pending`, from where StopCoroutine hands it back.
int pushHandle(lua_State* L, engine::RoutineHandle h) {
    auto object = std::make_shared<RoutineObject>();
    object->handle = h;
    bridge::push(L, core::Value(object));
    return 1;
}

int start(lua_State* L, engine::Wait wait, int callbackIndex) {
    // The callback is checked before the routine starts, so a bad argument raises its error with
    // no routine left running.
    core::CallableRef cb = callbackAt(L, callbackIndex);
    return pushHandle(L, runner().StartRoutine(waitThen(wait, std::move(cb))));
}

int nativeWaitForSeconds(lua_State* L) {
    return bridge::guarded(L, [L] {
        const core::Value seconds = bridge::read(L, 1);
        // Checked before the callback is read: any value that is not of the Double kind ends the
        // call here.
        if (seconds.kind() != core::ValueKind::Double) throw core::Error("WaitForSeconds needs a number of seconds");
        return start(L, engine::seconds(seconds.asNumber()), 2);
    });
}

// With no duration to pass, the callback is the first argument here, while WaitForSeconds has it
// second.
int nativeWaitForFixedUpdate(lua_State* L) {
    return bridge::guarded(L, [L] { return start(L, engine::fixedStep(), 1); });
}

int nativeWaitForEndOfFrame(lua_State* L) {
    return bridge::guarded(L, [L] { return start(L, engine::endOfFrame(), 1); });
}

int nativeYield(lua_State* L) {
    return bridge::guarded(L, [L] {
        core::Value target = bridge::read(L, 1);
        core::CallableRef cb = callbackAt(L, 2);
        return pushHandle(L, runner().StartRoutine(yieldThen(std::move(target), std::move(cb))));
    });
}

// Expects the routine object that a wait returned, not a coroutine; the Lua function of the same
// name finds that object in `pending` first. A wrapped function is refused because it has no
// started routine behind its handle.
int nativeStopCoroutine(lua_State* L) {
    return bridge::guarded(L, [L] {
        core::Value v = bridge::read(L, 1);
        auto* routine = v.as<RoutineObject>();
        if (!routine || routine->isWrapped) throw core::Error("StopCoroutine needs a routine handle");
        runner().StopRoutine(routine->handle);
        return 0;
    });
}

// Only stores the function; it first runs when a script passes the object to Yield, and runs anew
// each time the object is yielded. A value that is not a function is accepted and leaves `wrapped`
// empty, so yielding it calls back at once.
int nativeWrapLuaCoroutine(lua_State* L) {
    return bridge::guarded(L, [L] {
        core::Value v = bridge::read(L, 1);
        auto object = std::make_shared<RoutineObject>();
        object->isWrapped = true;
        if (v.isFunction()) object->wrapped = v.asFunction();
        bridge::push(L, core::Value(object));
        return 1;
    });
}

const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<RoutineObject>(r, "Coroutine", "Engine").reflectionOnly();
});

} // namespace

// The Lua side of the waits: keeps the natives in locals and defines the script-facing functions over the same
// global names. A map from coroutine to its pending routine (weak keys) lets StopCoroutine cancel a wait, and
// lets _resume ignore a callback whose wait was cancelled. A wait whose routine ends inside the native call
// (a wrapped function that returns false at once, an operation already done) calls back before the coroutine
// could yield: while the native call runs the map holds `starting`, the early callback marks it `finished`,
// and the wait then returns at once instead of yielding for a resume that would never come.
const char* const LuaCoroutine::strCo = R"LUA(
local _WaitForSeconds, _WaitForFixedUpdate, _WaitForEndOfFrame, _Yield, _StopCoroutine =
    WaitForSeconds, WaitForFixedUpdate, WaitForEndOfFrame, Yield, StopCoroutine
local create, running, resume, yield = coroutine.create, coroutine.running, coroutine.resume, coroutine.yield
local traceback, error = debug.traceback, error
local pending = setmetatable({}, {__mode = "k"})
local starting, finished = {}, {}

function _resume(co)
    local handle = pending[co]
    if handle == starting then
        pending[co] = finished
    elseif handle and handle ~= finished then
        pending[co] = nil
        local flag, msg = resume(co)
        if not flag then
            error(traceback(co, msg), 0)
        end
    end
end

local function wait(co, native, ...)
    pending[co] = starting
    local handle = native(...)
    if pending[co] == finished then
        pending[co] = nil
        return
    end
    pending[co] = handle
    return yield()
end

local function current(name)
    local co = running()
    if co == nil then
        error(name .. " must be called inside a coroutine", 3)
    end
    return co
end

function WaitForSeconds(t)
    local co = current("WaitForSeconds")
    return wait(co, _WaitForSeconds, t, function() _resume(co) end)
end

function WaitForFixedUpdate()
    local co = current("WaitForFixedUpdate")
    return wait(co, _WaitForFixedUpdate, function() _resume(co) end)
end

function WaitForEndOfFrame()
    local co = current("WaitForEndOfFrame")
    return wait(co, _WaitForEndOfFrame, function() _resume(co) end)
end

function Yield(o)
    local co = current("Yield")
    return wait(co, _Yield, o, function() _resume(co) end)
end

function StartCoroutine(func)
    local co = create(func)
    local flag, msg = resume(co)
    if not flag then
        error(traceback(co, msg), 0)
    end
    return co
end

function StopCoroutine(co)
    local handle = pending[co]
    if handle == nil or handle == starting or handle == finished then
        return
    end
    pending[co] = nil
    _StopCoroutine(handle)
end
)LUA";

engine::Behaviour* LuaCoroutine::mb() { return behaviourRef.as<engine::Behaviour>(); }

// The natives must be set as globals before strCo runs, because that text copies them into locals
// and then defines its wrappers under the same names. WrapLuaCoroutine is not redefined there, so
// scripts call that native directly.
void LuaCoroutine::Register(bridge::LuaState& state, engine::Behaviour* behaviour) {
    state.setGlobalFunction("WaitForSeconds", nativeWaitForSeconds);
    state.setGlobalFunction("WaitForFixedUpdate", nativeWaitForFixedUpdate);
    state.setGlobalFunction("WaitForEndOfFrame", nativeWaitForEndOfFrame);
    state.setGlobalFunction("Yield", nativeYield);
    state.setGlobalFunction("StopCoroutine", nativeStopCoroutine);
    state.setGlobalFunction("WrapLuaCoroutine", nativeWrapLuaCoroutine);
    state.doString(strCo, "=LuaCoroutine");
    // A null behaviour is stored as an empty reference, so mb() gives null and runner() raises its
    // error instead of using a bad pointer.
    behaviourRef = core::ObjectRef(behaviour ? std::static_pointer_cast<core::Object>(behaviour->shared_from_this())
                                             : std::shared_ptr<core::Object>());
}

} // namespace hearth::host
