#pragma once
// The line forms of the external host (README: "The host application"): one JSON object a line.
//
//   game -> host   {"type":"hello","protocol":1,"game":NAME}
//                  {"type":"call","id":N,"method":M,"args":[...],"result":"none"|"text"|"flag"}
//   host -> game   {"type":"result","id":N,"value":V}
//                  {"type":"error","id":N,"message":TEXT}
//                  {"type":"message","object":O,"method":M,"arg":TEXT}   ("arg" may be left out)
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Value.h"
#include "engine/platform/HostActivity.h"
#include "engine/platform/HostMessages.h"

namespace hearth::platform {

class HostProtocol {
public:
    static constexpr int kVersion = 1;

    struct Incoming {
        enum Kind { Message, Answer, Failure } kind = Message;
        std::int64_t id = 0;          // Answer, Failure
        core::Value value;            // Answer: nil, a string, a bool, a number, or an (empty) array for JSON
                                      // objects and arrays
        std::string error;            // Failure
        engine::HostMessage message;  // Message
    };

    static std::string hello(const std::string& game);
    // Arguments must be int32 or string values (HostActivity's argument types); core::Error otherwise.
    static std::string call(std::int64_t id, const std::string& method, const core::Values& args,
                            engine::HostActivity::Result result);
    // core::Error saying what is wrong with a line that is none of the three host forms.
    static Incoming read(std::string_view line);
};

} // namespace hearth::platform
