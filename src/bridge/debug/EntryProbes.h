#pragma once
// The source of a script file with a probe at the start of the chunk and of every function body, each on the
// line it belongs to (line numbers stay as they were):
//     local __hearth_probe = __hearth_probes[ID]; if __hearth_probe[0] then __hearth_probe(ID, 0) end; ...
//     function M.f(a, b) if __hearth_probe[1] then __hearth_probe(ID, 1) end; ...
// (ID: the chunk's number, given by the caller; then the function's number in the chunk, 0 for the chunk
// itself, in the order the functions start.) `__hearth_probes[ID]` is the chunk's table of flags, one per
// function, whose __call is the debugger's: a function whose flag is false pays one table read the JIT
// compiles to a few instructions; an armed one calls the debugger, which switches the line hook on in
// functions with breakpoints. So a file with breakpoints needs no hook on every call of every other file
// (which would keep LuaJIT's compiler off everywhere). nullopt for precompiled chunks; `functions` gets the
// number of functions probed (the chunk not counted).
#include <optional>
#include <string>
#include <string_view>

namespace hearth::bridge::debug {

class EntryProbes {
public:
    static constexpr const char* kName = "__hearth_probe";        // the chunk's local: its flag table
    static constexpr const char* kTableName = "__hearth_probes";  // the global: chunk number -> flag table
    static std::optional<std::string> add(std::string_view source, int chunkId, int* functions = nullptr);
};

} // namespace hearth::bridge::debug
