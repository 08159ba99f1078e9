#pragma once
// The one LuaJIT state of the process, with the bridge installed: standard libraries (ffi, bit and jit
// included), proxies for host objects, classes from the type registry, function and table handles, the
// reader-backed loaders and the globals IsNull, MessageFunc and ClassType. The native modules (pb, struct,
// lpeg, socket, cjson) are opened separately by the host's boot (NativeModules.h), in its order.
//
// Every call from the host into scripts goes through one protected call with a traceback: a Lua error becomes
// core::Error whose message is the Lua message followed by the traceback, and the stack is left as it was.
// Main thread only, except that handles may be dropped anywhere (see collectReleased).
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/Value.h"

struct lua_State;

namespace hearth::bridge {

class LuaName;
class MemoryBudget;
class RefHub;
class Runtime;

class LuaState {
public:
    using FileReader = std::function<std::optional<std::string>(const std::string& fileName)>;

    // The bridge's entry script, run by start(): read through the file reader under this name.
    static constexpr const char* kStartScript = "bridge/start";

    LuaState();
    ~LuaState();
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    lua_State* handle() const { return L_; }
    bool isOpen() const { return L_ != nullptr; }
    // Closes the state (production never does; tests do). Handles still held only count down afterwards.
    void close();

    // The one source of script bytes: doFile, dofile/loadfile and require all ask it.
    void setFileReader(FileReader reader);

    // Runs the bridge's start-up script (value types, beat tables and entry points).
    void start();

    // Runs a chunk and returns its results; throws core::Error on a compile or run-time error.
    core::Values doString(std::string_view code, const std::string& chunkName = "=(string)");
    // Runs a file read through the reader (chunk name "@" + fileName); a file the reader does not have raises
    // "cannot open <fileName>: No such file or directory".
    core::Values doFile(const std::string& fileName);

    // Calls a global function, or one reached through a dotted path ("Tbl.fn": key fn of global table Tbl).
    // A missing function logs "Lua function <name> not exists" and gives nullopt; so does a function that
    // returned nothing. Otherwise every result, in order (nil, 5 gives two values, the first nil). Not enough
    // stack for the arguments raises "stack overflow" before any argument is pushed.
    std::optional<core::Values> callFunction(std::string_view name, const core::Values& args = {});
    // callFunction() for callers that keep no result (calls made every frame): the same lookup, miss log and
    // errors, nothing allocated for results. False when the function is missing.
    bool invokeFunction(std::string_view name, const core::Value* args, std::size_t count);
    // The typed forms of both (their bodies are in TypedCalls.h): the function by its name (as text, or as an
    // interned LuaName, which saves hashing the text), the arguments pushed as they are (TypedArgs.h), nothing
    // allocated. call<R> keeps the first result as R, read as LuaFunction::call<R> reads it (no result reads
    // as nil); nullopt when the function is missing. invoke keeps none and is false when it is missing. Same
    // lookup, miss log and errors as callFunction.
    template <class R, class... A> std::optional<R> call(std::string_view name, const A&... args);
    template <class R, class... A> std::optional<R> call(const LuaName& name, const A&... args);
    template <class... A> bool invoke(std::string_view name, const A&... args);
    template <class... A> bool invoke(const LuaName& name, const A&... args);
    // A handle on the function (same lookup and miss log), or null.
    core::CallableRef getFunction(std::string_view name);

    // The most the state may hold, in bytes (0: no limit). Past it an allocation fails: the script gets
    // "not enough memory", the host call that ran it fails with a text naming the limit, and a full collection
    // after that failure gives the state its garbage back, so it stays usable. False when this LuaJIT build
    // refuses a custom allocator (64-bit builds without GC64): then there is no limit.
    bool setMemoryLimit(std::size_t bytes);
    std::size_t memoryLimit() const;
    // Bytes the state holds (0 when the build refused the allocator).
    std::size_t memoryUsed() const;

    // A full garbage-collection cycle.
    void collectGarbage();
    // One incremental collection step (the per-frame release of objects scripts no longer reference).
    void stepGarbage();
    // Releases the registry references whose handles were dropped off the main thread; returns how many.
    std::size_t collectReleased();
    // Function and table handles alive (including ones released but not yet collected).
    std::size_t liveReferences() const;

    void push(const core::Value& value);
    core::Value read(int index);
    // The global `name` (through the globals' metamethods, if any), as a value.
    core::Value global(const std::string& name);
    // Sets the global `name` to the C function `fn` (a binding written with guarded(), ProtectedCall.h).
    void setGlobalFunction(const std::string& name, int (*fn)(lua_State*));

    Runtime& runtime() { return *rt_; }

private:
    void requireOpen() const;
    // Pushes the function `name` names; false (nothing pushed) when there is none.
    bool pushFunction(std::string_view name);
    bool pushFunction(const LuaName& name);
    // The typed calls' start: the checks every call makes, then the traceback handler and the function pushed;
    // false (the stack as it was, the miss logged) when there is no such function.
    bool pushCallee(std::string_view name, int nargs);
    bool pushCallee(const LuaName& name, int nargs);
    template <class Name, class... A> bool invokeNamed(const Name& name, const A&... args);
    template <class R, class Name, class... A> std::optional<R> callNamed(const Name& name, const A&... args);

    std::unique_ptr<MemoryBudget> budget_; // the allocator's count; outlives the state
    bool budgeted_ = false;                // the state allocates through budget_
    lua_State* L_ = nullptr;
    std::unique_ptr<Runtime> rt_;
    std::shared_ptr<RefHub> hub_; // outlives the state for handles that survive it
};

} // namespace hearth::bridge
