#pragma once
// The script API reference that `hearth api` prints: Markdown for people, or Lua language-server annotations
// (a `---@meta` file) for editors to complete and check game scripts. Both are built from the type registry
// alone and sorted (ApiModel), so the committed copies in docs/ can be checked against the program.
#include <string>

#include "core/TypeRegistry.h"

namespace hearth::app {

enum class ApiFormat { Markdown, LuaLs };

std::string apiReference(const core::TypeRegistry& registry, ApiFormat format);

} // namespace hearth::app
