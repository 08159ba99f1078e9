/*
 * Answers the requests of a debug adapter client and turns the debugger's callbacks into protocol
 * events, all through one server object. Messages are taken in three loops (the wait for
 * configuration, the poll and the one inside stopped()) and go to handle(), whose result matters
 * only to the last: true ends the stop. While a script is stopped, stopped() has not returned, so
 * its caller is held there and requests about frames and variables are answered from within it.
 * configured_ and stopped_ are the state these loops share with handle().
 */
#include "app/debug/DebugSession.h"

#include "core/Log.h"

namespace hearth::app::debug {

using nlohmann::json;
using bridge::debug::Breakpoint;
using bridge::debug::StepKind;
using bridge::debug::StopReason;

namespace {

constexpr int kThreadId = 1; // the one script thread; coroutines show in its call stack
constexpr auto kWait = std::chrono::milliseconds(100);

const char* reasonName(StopReason r) {
    switch (r) {
    case StopReason::Breakpoint: return "breakpoint";
    case StopReason::Step: return "step";
    case StopReason::Pause: return "pause";
    case StopReason::Exception: return "exception";
    }
    return "pause";
}

// The reference goes out as it is and comes back as the argument of a variables request, which is
// how an editor unfolds a nested value. In the protocol, 0 means there is nothing to unfold.
json variableJson(const bridge::debug::VariableInfo& v) {
    return {{"name", v.name}, {"value", v.value}, {"type", v.type}, {"variablesReference", v.reference}};
}

} // namespace

DebugSession::DebugSession(int port, const std::string& luaRoot)
    : server_(port), debugger_(bridge::debug::SourceMap(luaRoot)) {
    debugger_.setListener(this);
    core::Log::info("debug adapter listening on 127.0.0.1:" + std::to_string(server_.port()));
}

// The body runs before the members are destroyed, so debugger_ no longer has this object as its
// listener while it is taken down.
DebugSession::~DebugSession() { debugger_.setListener(nullptr); }

void DebugSession::waitForConfiguration() {
    core::Log::info("debug adapter: waiting for an editor to attach");
    // Set by configurationDone, and by disconnect too, so an editor that leaves during its setup
    // does not hold the run here.
    while (!configured_) {
        if (auto message = server_.next(kWait)) handle(*message);
    }
}

void DebugSession::poll() {
    while (auto message = server_.next(std::chrono::milliseconds(0))) handle(*message);
}

void DebugSession::finish(int exitCode) {
    // The protocol keeps the two apart: exited carries the status, terminated says that debugging
    // is over.
    event("exited", {{"exitCode", exitCode}});
    event("terminated");
}

// ---- messages out

void DebugSession::respond(const json& request, json body) {
    // request_seq is how the editor pairs an answer with its request; a request without a seq is
    // answered with 0.
    server_.send({{"type", "response"}, {"request_seq", request.value("seq", 0)}, {"success", true},
                  {"command", request.value("command", "")}, {"body", std::move(body)}});
}

void DebugSession::fail(const json& request, const std::string& message) {
    server_.send({{"type", "response"}, {"request_seq", request.value("seq", 0)}, {"success", false},
                  {"command", request.value("command", "")}, {"message", message}});
}

void DebugSession::event(const std::string& name, json body) {
    server_.send({{"type", "event"}, {"event", name}, {"body", std::move(body)}});
}

json DebugSession::breakpointJson(const std::string& path, const Breakpoint& b) const {
    // The id lets the editor match this object with the one verified() sends later in a breakpoint
    // event.
    json out = {{"id", b.id}, {"verified", b.verified}, {"line", b.line}, {"source", {{"path", path}}}};
    if (!b.verified) out["message"] = "the script is not loaded";
    return out;
}

// ---- the listener of the debugger

void DebugSession::stopped(StopReason reason, const std::string& text) {
    // Must be set before the loop below: without it handle() refuses stackTrace and evaluate, and
    // returns false for continue and the steps, so the loop would not end.
    stopped_ = true;
    json body = {{"reason", reasonName(reason)}, {"threadId", kThreadId}, {"allThreadsStopped", true}};
    if (!text.empty()) body["text"] = text;
    if (reason == StopReason::Exception) body["description"] = text;
    event("stopped", body);
    // Left on continue, a step, disconnect or terminate. Other requests are answered and the wait
    // goes on; a wait that brings no message just starts another turn.
    for (;;) {
        auto message = server_.next(kWait);
        if (message && handle(*message)) break;
    }
    stopped_ = false;
}

void DebugSession::output(const std::string& text) { event("output", {{"category", "console"}, {"output", text}}); }

void DebugSession::verified(const std::string& path, const Breakpoint& b) {
    event("breakpoint", {{"reason", "changed"}, {"breakpoint", breakpointJson(path, b)}});
}

// ---- requests

bool DebugSession::handle(const json& request) {
    if (request.value("type", "") != "request") return false;
    const std::string command = request.value("command", "");
    // Missing or malformed arguments become an empty object, because value() throws on anything
    // else; the lookups below then give their defaults.
    const json args =
        request.contains("arguments") && request["arguments"].is_object() ? request["arguments"] : json::object();
    auto& inspector = debugger_.inspector();

    if (command == "initialize") {
        respond(request, {{"supportsConfigurationDoneRequest", true},
                          {"supportsConditionalBreakpoints", true},
                          {"supportsLogPoints", true},
                          {"supportsEvaluateForHovers", true},
                          {"supportsTerminateRequest", true},
                          {"exceptionBreakpointFilters",
                           json::array({{{"filter", "error"},
                                         {"label", "Lua errors no script catches"},
                                         {"default", false}}})}});
        // Comes after the response: it invites the editor to send its breakpoints and then
        // configurationDone, which waitForConfiguration() is waiting for.
        event("initialized");
    } else if (command == "attach" || command == "launch") {
        respond(request);
    } else if (command == "setBreakpoints") {
        const std::string path = args.contains("source") ? args["source"].value("path", "") : "";
        std::vector<Breakpoint> wanted;
        if (args.contains("breakpoints") && args["breakpoints"].is_array()) {
            for (const json& b : args["breakpoints"]) {
                Breakpoint bp;
                bp.line = b.value("line", 0);
                bp.condition = b.value("condition", "");
                bp.logMessage = b.value("logMessage", "");
                wanted.push_back(std::move(bp));
            }
        }
        json list = json::array();
        // The protocol sends a file's complete list each time, so an empty list means none are
        // wanted there any more. The editor matches the answers to its breakpoints by position.
        for (const Breakpoint& b : debugger_.setBreakpoints(path, std::move(wanted)))
            list.push_back(breakpointJson(path, b));
        respond(request, {{"breakpoints", list}});
    } else if (command == "setExceptionBreakpoints") {
        // Each request replaces the earlier choice: without the one filter that initialize offers,
        // stopping on errors is switched off.
        bool on = false;
        if (args.contains("filters") && args["filters"].is_array())
            for (const json& f : args["filters"]) on = on || (f.is_string() && f.get<std::string>() == "error");
        debugger_.setStopOnErrors(on);
        respond(request);
    } else if (command == "configurationDone") {
        configured_ = true;
        respond(request);
    } else if (command == "threads") {
        respond(request, {{"threads", json::array({{{"id", kThreadId}, {"name", "main"}}})}});
    } else if (command == "stackTrace") {
        // fail() returns nothing, so the comma expression supplies the false that keeps the stop
        // going.
        if (!stopped_) return fail(request, "the scripts are running"), false;
        json frames = json::array();
        for (const auto& f : inspector.frames()) {
            json frame = {{"id", f.id}, {"name", f.name}, {"line", f.line}, {"column", 1}};
            // A frame without a path gets no source, so the editor has no file to open for it.
            if (!f.path.empty()) frame["source"] = {{"name", f.sourceName}, {"path", f.path}};
            frames.push_back(std::move(frame));
        }
        const std::size_t total = frames.size();
        respond(request, {{"stackFrames", frames}, {"totalFrames", total}});
    } else if (command == "scopes") {
        json scopes = json::array();
        for (const auto& s : inspector.scopes(args.value("frameId", 0)))
            scopes.push_back({{"name", s.name}, {"variablesReference", s.reference}, {"expensive", s.expensive}});
        respond(request, {{"scopes", scopes}});
    } else if (command == "variables") {
        json variables = json::array();
        for (const auto& v : inspector.variables(args.value("variablesReference", 0)))
            variables.push_back(variableJson(v));
        respond(request, {{"variables", variables}});
    } else if (command == "evaluate") {
        if (!stopped_) return fail(request, "evaluating needs the scripts to be stopped"), false;
        bool ok = false;
        const auto v = inspector.evaluate(args.value("expression", ""), args.value("frameId", 0), ok);
        // When ok is false, v.value holds the error text instead of a result.
        if (!ok) return fail(request, v.value), false;
        respond(request, {{"result", v.value}, {"type", v.type}, {"variablesReference", v.reference}});
    } else if (command == "continue") {
        respond(request, {{"allThreadsContinued", true}});
        // The script moves on only when the true returned below makes stopped() return. If nothing
        // is stopped, the request is just acknowledged.
        if (stopped_) debugger_.resume();
        return stopped_;
    } else if (command == "next" || command == "stepIn" || command == "stepOut") {
        respond(request);
        if (!stopped_) return false;
        debugger_.step(command == "next" ? StepKind::Over : command == "stepIn" ? StepKind::In : StepKind::Out);
        return true;
    } else if (command == "pause") {
        respond(request);
        if (!stopped_) debugger_.pause();
    } else if (command == "disconnect") {
        // The editor went (or asked to go): the run goes on undisturbed, and waits for no one.
        debugger_.clear();
        configured_ = true;
        // Protocol requests count from 1, so a seq of 0 or none at all marks a disconnect that no
        // editor awaits an answer to.
        if (request.value("seq", 0) != 0) respond(request);
        return stopped_;
    } else if (command == "terminate") {
        respond(request);
        debugger_.clear();
        // The callback may be unset; the request then only clears the debugger and ends a stop.
        if (onTerminate) onTerminate();
        return stopped_;
    } else {
        fail(request, "unsupported request: " + command);
    }
    return false;
}

} // namespace hearth::app::debug
