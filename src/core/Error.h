#pragma once
// Host errors. Every failure that a caller (host code or a script) must see is raised as core::Error; the
// Lua bridge turns it into a Lua error at exactly one place, after the catch block has ended.
#include <stdexcept>
#include <string>

namespace hearth::core {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace hearth::core
