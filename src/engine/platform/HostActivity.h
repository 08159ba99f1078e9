#pragma once
// The host application around the game, as the engine's bridge to it sees it: an object with named methods
// that take typed arguments (32-bit integers and texts) and answer nothing, a text or a flag. The host talks
// back with named messages (HostMessages), never through a method's answer.
//
// Backends: the desktop host and the external host of `--host-socket` (the platform library), and
// NullHostActivity (no host: every method is missing). HostBridge holds the current one.
//
// A method the host does not have, an argument of the wrong type, or a host that fails raises core::Error
// naming the method; nothing is retried.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Object.h"
#include "core/Value.h"

namespace hearth::engine {

class HostActivity : public core::Object {
public:
    // What a method answers.
    enum class Result { None, Text, Flag };

    // Invokes `method` with `args` (each an int32 or a string Value): nil for Result::None, a string for
    // Result::Text, a bool for Result::Flag.
    virtual core::Value call(const std::string& method, const core::Values& args, Result result) = 0;
    // "desktop", "external", "null": which host answers (for logs and for code that serves one kind only).
    virtual std::string kind() const = 0;

    // "none", "text", "flag" and back (nullopt for anything else).
    static const char* resultName(Result result);
    static bool parseResult(std::string_view name, Result& out);
    // The argument types of a call as one text, "(int, text)": for error messages and logs.
    static std::string signature(const core::Values& args);
    // Raises core::Error unless `args` are exactly of the types `expected` spells ('i' int32, 't' text).
    static void expectArguments(const std::string& method, const core::Values& args, std::string_view expected);
};

} // namespace hearth::engine
