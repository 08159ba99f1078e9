/*
 * Stands between the scripts and the host, writing each call-out with its answer, and on replay
 * answers from those records alone. Both call methods first send the same fields, made by
 * callOutRecord; then the recording asks the inner host and writes the answer, while the replay
 * takes the next record of the "call" group. Answers and kinds are matched by order, not by method
 * name, so the scripts must ask in the recorded order.
 */
#include "app/session/HostRecord.h"

#include <thread>

#include "app/session/Session.h"
#include "core/Error.h"
#include "core/Log.h"
#include "platform/HostCallLog.h"
#include "engine/object/Time.h"

namespace hearth::app::session {

nlohmann::json callOutRecord(const Session& s, const std::string& method, const core::Values& args,
                             engine::HostActivity::Result result) {
    nlohmann::json a = nlohmann::json::array();
    // The arguments of methods that carry purchase tokens are kept as the host's log keeps them: by length.
    const bool secret = platform::HostCallLog::isSecretMethod(method);
    for (const core::Value& v : args) {
        // A text of 12 bytes becomes "<12 characters>"; an argument that is not text counts as 0,
        // whatever it holds.
        if (secret) a.push_back("<" + std::to_string(v.isText() ? v.asText().size() : 0) + " characters>");
        else if (v.isString()) a.push_back(s.text(v.asText()));
        else if (v.isNumber()) a.push_back(v.asNumber());
        else a.push_back(std::string("<") + v.kindName() + ">");
    }
    return {{"method", method}, {"args", a}, {"result", engine::HostActivity::resultName(result)}};
}

namespace {

// The lines the host logs on this thread while it answers a call: a replay, with no host, writes them again.
class HostLines {
public:
    HostLines() {
        // Lines logged by other threads are dropped, which also leaves lines_ to a single thread,
        // so it needs no lock.
        id_ = core::Log::addSink([this, me = std::this_thread::get_id()](core::LogLevel level, std::string_view text) {
            if (std::this_thread::get_id() == me) lines_.push_back({{"level", static_cast<int>(level)}, {"text", std::string(text)}});
        });
    }
    ~HostLines() { core::Log::removeSink(id_); }
    nlohmann::json take(const Session& s) {
        // Listening stops before the walk, so a line logged during the masking cannot be appended
        // to the array being walked.
        core::Log::removeSink(id_);
        id_ = 0;
        for (auto& l : lines_) l["text"] = s.text(l["text"].get<std::string>());
        return lines_;
    }

private:
    int id_ = 0;
    nlohmann::json lines_ = nlohmann::json::array();
};

void logAgain(const nlohmann::json& r) {
    if (!r.contains("lines")) return;
    for (const nlohmann::json& l : r.at("lines"))
        core::Log::write(static_cast<core::LogLevel>(l.at("level").get<int>()), l.at("text").get<std::string>());
}

} // namespace

core::Value RecordingHostActivity::call(const std::string& method, const core::Values& args, Result result) {
    session_.sent("call.out", callOutRecord(session_, method, args, result));
    // Made after the send, so lines logged while the call-out is noted are not taken for the
    // host's.
    HostLines lines;
    try {
        core::Value answer = inner_->call(method, args, result);
        // Strings and booleans are kept; an answer of another kind is recorded as null, which the
        // replay returns as a default Value.
        nlohmann::json v = nullptr;
        if (answer.isString()) v = session_.text(answer.asText());
        else if (answer.isBool()) v = answer.asBool();
        session_.recorder().write("call.answer", {{"value", v}, {"lines", lines.take(session_)}});
        return answer;
    } catch (const std::exception& e) {
        // The failure is written as masked text and the original exception goes on to the scripts.
        // On replay it comes back as a core::Error with that text.
        session_.recorder().write("call.answer", {{"error", session_.text(e.what())}, {"lines", lines.take(session_)}});
        throw;
    }
}

std::string RecordingHostActivity::kind() const {
    std::string k = inner_->kind();
    // Noted like an answer, since the replay's kind() takes its record from the same sequence as
    // call().
    session_.recorder().write("call.kind", {{"kind", k}});
    return k;
}

core::Value ReplayHostActivity::call(const std::string& method, const core::Values& args, Result result) {
    session_.sent("call.out", callOutRecord(session_, method, args, result));
    std::optional<nlohmann::json> r = session_.replayer().next("call");
    // A "call.kind" record in this place counts as no answer too: the scripts asked in another
    // order.
    if (!r || r->value("ch", "") != "call.answer") {
        // The scripts call out where the recording has none: the check of the sends said so already
        // (or says so now), and the run stops at the end of this frame.
        session_.diverge("replay diverged at frame " + std::to_string(engine::Time::frameCount) + " on call.out: no recorded answer for " + method);
        throw core::Error("host call " + method + ": the replay has no answer for it");
    }
    // Logged before the error check, so a failed call repeats its lines as well.
    logAgain(*r);
    if (r->contains("error")) throw core::Error(r->at("error").get<std::string>());
    const nlohmann::json& v = r->at("value");
    if (v.is_string()) return core::Value(v.get<std::string>());
    if (v.is_boolean()) return core::Value(v.get<bool>());
    return core::Value();
}

std::string ReplayHostActivity::kind() const {
    std::optional<nlohmann::json> r = session_.replayer().next("call");
    if (!r || r->value("ch", "") != "call.kind") {
        session_.diverge("replay diverged at frame " + std::to_string(engine::Time::frameCount) +
                         " on call.kind: the scripts asked which host answers where the recording did not");
        return "null";
    }
    return r->at("kind").get<std::string>();
}

} // namespace hearth::app::session
