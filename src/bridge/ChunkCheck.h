#pragma once
// Whether script text compiles, without running it: for tools that must refuse a broken script before it
// replaces a running one (the live reload of `hearth run --watch`).
#include <optional>
#include <string>
#include <string_view>

struct lua_State;

namespace hearth::bridge {

// The compiler's message ("<chunk>:<line>: <what> near <token>", the chunk named `chunkName` as with "@"
// chunk names, without the "@"), or none when `bytes` compiles. Leaves the stack as it was.
std::optional<std::string> compileError(lua_State* L, std::string_view bytes, const std::string& chunkName);

} // namespace hearth::bridge
