#pragma once
// The source of a script file with a call of the debugger's probe at the start of the chunk and of every
// function body, each on the line it belongs to (line numbers stay as they were):
//     local __hearth_probe = __hearth_probe; __hearth_probe(); ...
//     function M.f(a, b) __hearth_probe(); ...
// The probe switches the line hook on, so that a file with breakpoints needs no hook on every call of every
// other file (which would keep LuaJIT's compiler off everywhere). nullopt for precompiled chunks.
#include <optional>
#include <string>
#include <string_view>

namespace hearth::bridge::debug {

class EntryProbes {
public:
    static constexpr const char* kName = "__hearth_probe";
    static std::optional<std::string> add(std::string_view source);
};

} // namespace hearth::bridge::debug
