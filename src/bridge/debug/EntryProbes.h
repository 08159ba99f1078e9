#pragma once
// The source of a script file with a call of the debugger's probe at the start of the chunk and of every
// function body, each on the line it belongs to (line numbers stay as they were):
//     local __hearth_probe = __hearth_probe; __hearth_probe(ID, 0); ...
//     function M.f(a, b) __hearth_probe(ID, 1); ...
// (ID: the chunk's number, given by the caller; then the function's number in the chunk, 0 for the chunk
// itself, in the order the functions start.) The probe switches the line hook
// on in functions with breakpoints, so that a file with breakpoints needs no hook on every call of every other
// file (which would keep LuaJIT's compiler off everywhere). nullopt for precompiled chunks.
#include <optional>
#include <string>
#include <string_view>

namespace hearth::bridge::debug {

class EntryProbes {
public:
    static constexpr const char* kName = "__hearth_probe";
    static std::optional<std::string> add(std::string_view source, int chunkId);
};

} // namespace hearth::bridge::debug
