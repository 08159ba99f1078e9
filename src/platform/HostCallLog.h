#pragma once
// The log line of a call-out to the host application: "host call NAME(ARG, ...)" with texts quoted. Nothing
// secret reaches it: the arguments of methods that carry a purchase token (and of any method marked secret)
// are replaced by their length, and a text that is a JSON object has the values of members whose names speak
// of tokens, receipts, secrets, keys, signatures or passwords replaced by "***".
#include <string>
#include <string_view>

#include "core/Value.h"

namespace hearth::platform {

class HostCallLog {
public:
    static std::string line(const std::string& method, const core::Values& args);
    // Marks a method whose arguments are never logged (another bridge's call-outs).
    static void addSecretMethod(const std::string& method);
    static bool isSecretMethod(const std::string& method);
    // The text with secret JSON members masked (unchanged when it is no JSON object or has none).
    static std::string redact(const std::string& text);
    static bool isSecretName(std::string_view memberName);
};

} // namespace hearth::platform
