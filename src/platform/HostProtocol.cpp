/*
 * Converts between native values and the JSON lines exchanged with an external host. hello and
 * call build outgoing lines, without the line end; read takes one incoming line, picks its form by
 * "type" and fills the matching fields of Incoming. Malformed input is reported by throwing
 * core::Error, so a caller gets either a complete Incoming or none. The class keeps no state:
 * matching an answer's id to its call is left to the caller.
 */
#include "platform/HostProtocol.h"

#include <nlohmann/json.hpp>

#include "core/Error.h"

namespace hearth::platform {

using Json = nlohmann::ordered_json;

std::string HostProtocol::hello(const std::string& game) {
    Json j;
    j["type"] = "hello";
    j["protocol"] = kVersion;
    j["game"] = game;
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Arguments are checked before the line is built, so an unsupported one throws and produces no
// partial line. For example, id 7, method "adShow" and the text "a" with no result give
// {"type":"call","id":7,"method":"adShow","args":["a"],"result":"none"}.
std::string HostProtocol::call(std::int64_t id, const std::string& method, const core::Values& args,
                               engine::HostActivity::Result result) {
    Json list = Json::array();
    for (const core::Value& a : args) {
        if (a.isInteger()) list.push_back(a.asInt64());
        else if (a.isString()) list.push_back(a.asText());
        else throw core::Error("host method " + method + ": an argument is neither an integer nor a text");
    }
    Json j;
    j["type"] = "call";
    j["id"] = id;
    j["method"] = method;
    j["args"] = std::move(list);
    j["result"] = engine::HostActivity::resultName(result);
    // Texts that are not valid UTF-8 still make a line: the bad bytes become U+FFFD.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

namespace {

// The returned reference points into j and is valid as long as j is. form is the message type,
// used for the error text; its first letter picks "an" for "error" and "a" for the others.
const Json& member(const Json& j, const char* name, const char* form) {
    const auto it = j.find(name);
    if (it == j.end()) throw core::Error(std::string(form[0] == 'e' ? "an " : "a ") + form + " needs \"" + name + "\"");
    return *it;
}

std::string text(const Json& j, const char* name, const char* form) {
    const Json& v = member(j, name, form);
    if (!v.is_string())
        throw core::Error(std::string("\"") + name + "\" of " + (form[0] == 'e' ? "an " : "a ") + form + " must be a text");
    return v.get<std::string>();
}

std::int64_t id(const Json& j, const char* form) {
    const Json& v = member(j, "id", form);
    // A number written with a fraction or exponent, such as 1.0, is parsed as floating point and
    // refused, even if its value is whole.
    if (!v.is_number_integer()) throw core::Error(std::string("\"id\" of a ") + form + " must be a whole number");
    return v.get<std::int64_t>();
}

} // namespace

HostProtocol::Incoming HostProtocol::read(std::string_view line) {
    const Json j = Json::parse(line, nullptr, false);
    if (j.is_discarded()) throw core::Error("not JSON");
    if (!j.is_object()) throw core::Error("not a JSON object");
    // A missing or non-text "type" becomes "", which matches no form and so ends in the error of
    // the last branch.
    const std::string type = j.contains("type") && j["type"].is_string() ? j["type"].get<std::string>() : "";
    Incoming in;
    if (type == "message") {
        in.kind = Incoming::Message;
        in.message.object = text(j, "object", "message");
        in.message.method = text(j, "method", "message");
        // "arg" may be absent, leaving the default text; if present it must be a text, so null is
        // refused.
        if (j.contains("arg")) in.message.arg = text(j, "arg", "message");
        if (in.message.object.empty() || in.message.method.empty())
            throw core::Error("a message needs a non-empty \"object\" and \"method\"");
    } else if (type == "result") {
        in.kind = Incoming::Answer;
        in.id = id(j, "result");
        const Json& v = member(j, "value", "result");
        // Any value is taken here: the call it answers says whether it fits (and fails at once if not).
        if (v.is_string()) in.value = v.get<std::string>();
        else if (v.is_boolean()) in.value = v.get<bool>();
        else if (v.is_number()) in.value = v.get<double>();
        else if (!v.is_null()) in.value = core::Values{};
    } else if (type == "error") {
        in.kind = Incoming::Failure;
        in.id = id(j, "error");
        in.error = text(j, "message", "error");
    } else {
        throw core::Error("\"type\" must be \"message\", \"result\" or \"error\"");
    }
    return in;
}

} // namespace hearth::platform
