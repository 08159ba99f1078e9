#pragma once
// The bridge's logger as scripts call it: Debugger.Log / LogWarning / LogError write one line to the log at
// that level (the values given, joined by spaces), and nothing while `useLog` is off.
#include <string>

#include "core/Value.h"

namespace hearth::bridge {

class Debugger {
public:
    static inline bool useLog = true;

    static void Log(const core::Value* args, std::size_t count);
    static void LogWarning(const core::Value* args, std::size_t count);
    static void LogError(const core::Value* args, std::size_t count);

    // The values as one line: strings as they are, anything else as Value::toString gives it.
    static std::string line(const core::Value* args, std::size_t count);
};

} // namespace hearth::bridge
