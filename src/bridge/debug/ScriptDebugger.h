#pragma once
// Breakpoints, stepping, pauses and error stops for the process's Lua state, for a debugging front end (the
// debug adapter in app/debug).
//
// Costs: while nothing needs a hook (no breakpoint, no step, no pause asked for) none is set and the JIT runs
// as usual. Every game script file that loads while a debugger exists gets entry probes (EntryProbes), whether
// or not it has breakpoints yet: an unarmed probe is a table read the JIT compiles to almost nothing. Setting
// breakpoints arms the probes of their file's functions (all of them until each has run once and shown its
// lines, then only those with a breakpoint inside); in such a function the probe turns the JIT off for that
// function and the line hook on, and with every file with breakpoints probed the JIT stays on and no hook runs
// elsewhere (but a call hook while a coroutine waits inside such a function, to see it resumed). Code without
// probes (loaded before the debugger existed, precompiled, or past a compiler limit with them) that gets
// breakpoints: then the JIT is off (compiled code runs no hooks) and a call hook switches the line hook on when
// a function of such a file is entered or a coroutine switches.
// Either way the line hook stays only while a function with a breakpoint in it is active (on the stack).
// Stepping and pausing interpret everything and run the line hook everywhere until they stop.
//
// Stops happen on the main thread inside the script: the listener's stopped() runs there and the script waits
// until it returns, having called resume() or step(). The inspector describes the stopped stack meanwhile.
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bridge/debug/ScriptInspector.h"
#include "bridge/debug/SourceMap.h"

struct lua_State;
struct lua_Debug;

namespace hearth::bridge::debug {

struct Breakpoint {
    int id = 0;
    int line = 0;
    std::string condition;  // stop only when it evaluates true in the frame
    std::string logMessage; // a log point: no stop, the message ({expression} parts evaluated) is output
    bool verified = false;  // its file has been loaded
};

enum class StopReason { Breakpoint, Step, Pause, Exception };
enum class StepKind { In, Over, Out };

class ScriptDebugger {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void stopped(StopReason reason, const std::string& text) = 0;
        virtual void output(const std::string& text) = 0;
        // A breakpoint's file was loaded after the breakpoint was set.
        virtual void verified(const std::string& path, const Breakpoint& breakpoint) = 0;
    };

    // One debugger at a time: it attaches to the first state that loads a script file (or attach()).
    explicit ScriptDebugger(SourceMap map);
    ~ScriptDebugger();
    ScriptDebugger(const ScriptDebugger&) = delete;
    ScriptDebugger& operator=(const ScriptDebugger&) = delete;

    void attach(lua_State* L);
    lua_State* state() const { return L_; }
    void setListener(Listener* listener) { listener_ = listener; }
    const SourceMap& sourceMap() const { return map_; }

    // Replaces the breakpoints of one file (the editor's path); returns them with ids and verified flags.
    std::vector<Breakpoint> setBreakpoints(const std::string& path, std::vector<Breakpoint> breakpoints);
    // Stop where an error is raised that no script catches.
    void setStopOnErrors(bool on) { stopOnErrors_ = on; }
    // Stop at the next line a script file runs.
    void pause();
    // From inside stopped(): how the script goes on.
    void resume();
    void step(StepKind kind);
    // Forgets breakpoints, steps and pauses (the front end went away); the hook goes.
    void clear();

    bool hookInstalled() const;
    ScriptInspector& inspector() { return inspector_; }

private:
    struct File {
        std::string path, key;
        std::vector<Breakpoint> breakpoints;
    };
    struct CachedSource {
        std::string source;
        const File* file;
    };

    static void hookEntry(lua_State* L, lua_Debug* ar);
    static void chunkUnprobed(lua_State* L, const char* chunkName);
    static void chunkLoaded(lua_State* L, const char* chunkName);
    static void errorRaised(lua_State* L);
    // The coroutine an error being raised again on L came from (one that failed with it), else L.
    static lua_State* failedCoroutine(lua_State* L);

    static int probeEntry(lua_State* L);
    static bool chunkSource(lua_State* L, const char* chunkName, const std::string& bytes, std::string& out);

    void onCall(lua_State* L, lua_Debug* ar);
    void onLine(lua_State* L, lua_Debug* ar);
    // The breakpoints, the pause and the step at a line of the function at `level`; the file with breakpoints
    // it belongs to, or null.
    const File* checkLine(lua_State* L, int level, const lua_Debug& ar);
    void onChunk(const char* chunkName);
    void stop(lua_State* L, StopReason reason, const std::string& text);
    std::string interpolate(lua_State* L, int level, const std::string& message);
    bool stepDone(lua_State* L);
    const File* fileOf(const char* source);
    // A function (from getinfo "S") of a file with breakpoints that has one between its first and last line.
    bool functionWatched(const lua_Debug& ar);
    // A watched function on L's stack from `from` on (and on the main thread's).
    bool breakpointFileActive(lua_State* L, int from, bool andMain);
    void wantLine(bool on);
    void updateHook();
    void setMask(int mask);
    void setJit(bool on);
    bool allProbed() const;
    // Sets the probe flags of every probed chunk to what its file's breakpoints ask for now.
    void armProbes();
    bool stateOpen() const;
    void rememberSuspended(lua_State* L);
    bool anySuspended();
    bool loaded(const std::string& pathKey) const;

    static inline ScriptDebugger* active_ = nullptr;

    SourceMap map_;
    ScriptInspector inspector_;
    Listener* listener_ = nullptr;
    lua_State* L_ = nullptr;
    std::unordered_map<std::string, File> files_; // by key
    std::unordered_map<const char*, CachedSource> sources_;
    std::vector<std::string> loadedChunks_;
    int nextId_ = 1;
    bool stopOnErrors_ = false;
    bool pausing_ = false;
    bool stopped_ = false; // inside stop(): hooks and observers stand still
    int mask_ = 0;         // the hook mask set now
    bool jitOff_ = false;
    // Probing: every loaded file with breakpoints has entry probes (EntryProbes, added to every game script
    // file that loads), so the JIT stays on and no hook runs outside those files.
    bool probing_ = false;
    std::unordered_set<std::string> probed_; // chunk keys loaded with probes
    struct ProbedChunk {
        std::string key;
        int functions = 0;          // probes 0 (the chunk) to `functions`
        const File* file = nullptr; // its breakpoints, as of `generation`
        int generation = -1;
        std::unordered_map<int, std::pair<int, int>> lines; // a function's number -> its first and last line
        std::set<int> interpreted;                          // functions the JIT was turned off for
    };
    std::unordered_map<int, ProbedChunk> chunks_; // by the number the probes pass
    int nextChunk_ = 1;
    int lastProbed_ = 0;     // the chunk chunkSource gave probes last (0: none)
    int probesRef_ = -2;     // the global table of flag tables (LUA_NOREF)
    int probeMetaRef_ = -2;  // their metatable, whose __call is probeEntry
    int generation_ = 0;              // counts breakpoint changes
    int suspendedRef_ = -2;           // weak set of coroutines that yielded inside such a file (LUA_NOREF)
    // Stepping: the kind, the thread it started on (held by a registry reference) and its stack depth.
    bool stepping_ = false;
    StepKind stepKind_ = StepKind::In;
    lua_State* stepThread_ = nullptr;
    lua_State* stepStart_ = nullptr; // the stopped thread, while stopped
    int stepThreadRef_ = -2;        // LUA_NOREF
    int stepDepth_ = 0;
    const void* resumeFn_ = nullptr;
    const void* yieldFn_ = nullptr;
};

} // namespace hearth::bridge::debug
