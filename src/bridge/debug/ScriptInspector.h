#pragma once
// What a stopped script looks like: its call stack (the stopped coroutine's frames, then those of the main
// thread that resumed it), each frame's scopes (locals, upvalues, globals), expandable tables and engine
// objects (shown by their registered class, their fields read through the type registry), and expressions
// evaluated in a frame. Valid between capture() and release(), on the main thread, while the script waits.
#include <string>
#include <vector>

#include "bridge/debug/SourceMap.h"

struct lua_State;

namespace hearth::bridge::debug {

struct FrameInfo {
    int id = 0;
    std::string name;
    std::string path; // empty for frames without a script file (C functions, code strings)
    std::string sourceName;
    int line = 0;
};

struct ScopeInfo {
    std::string name;
    int reference = 0;
    bool expensive = false;
};

struct VariableInfo {
    std::string name, value, type;
    int reference = 0; // non-zero: expandable
};

class ScriptInspector {
public:
    explicit ScriptInspector(const SourceMap& map) : map_(map) {}
    ~ScriptInspector() { release(); }

    // Takes the stack of L (the stopped thread) and of the main thread `main` when L is a coroutine.
    void capture(lua_State* L, lua_State* main);
    void release();
    bool captured() const { return L_ != nullptr; }

    std::vector<FrameInfo> frames() const;
    std::vector<ScopeInfo> scopes(int frameId);
    std::vector<VariableInfo> variables(int reference);
    // The value of `expression` in the frame (0: in the globals), or the error as `value` and ok false.
    VariableInfo evaluate(const std::string& expression, int frameId, bool& ok);

    // The same evaluation at a stack level of a running thread, for breakpoint conditions and log points:
    // the result as text; ok false on an error (its text returned).
    static std::string evaluateAt(lua_State* L, int level, const std::string& expression, bool& ok, bool& truthy);

private:
    struct Frame {
        lua_State* thread;
        int level;
    };
    struct Entry {
        enum Kind { Locals, Upvalues, Globals, Value } kind;
        int frame = 0;
        int ref = 0; // registry reference of a value
    };

    int remember(int stackIndex); // a reference for the value at the index of L_'s stack
    VariableInfo describe(const std::string& name, int index);
    void pushFrameFunction(const Frame& f); // the frame's function on L_

    const SourceMap& map_;
    lua_State* L_ = nullptr;
    std::vector<Frame> frames_;
    std::vector<Entry> entries_;
};

} // namespace hearth::bridge::debug
