/*
 * Turns a host call into a written line and a bounded wait for the answer with the same id. call()
 * and pump() both read the socket and pass the lines to take(), which queues messages and fills in
 * the answer being waited for, if there is one. Message order is therefore kept whichever of the
 * two did the reading.
 */
#include "platform/SocketHost.h"

#include <chrono>
#include <cstdio>

#include "core/Error.h"
#include "core/Log.h"
#include "platform/HostCallLog.h"
#include "platform/HostProtocol.h"

namespace hearth::platform {

namespace {

// %g drops trailing zeros: 10 becomes "10" and 2.5 stays "2.5", where std::to_string would give
// "10.000000".
std::string seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", s);
    return text;
}

// A text answer may also be nil; a flag must be a real boolean, so nil is refused there.
bool fits(const core::Value& v, engine::HostActivity::Result result) {
    switch (result) {
    case engine::HostActivity::Result::None: return true;
    case engine::HostActivity::Result::Text: return v.isNil() || v.isString();
    case engine::HostActivity::Result::Flag: return v.isBool();
    }
    return false;
}

} // namespace

SocketHost::SocketHost(std::unique_ptr<HostSocket> socket, double timeoutSeconds)
    : socket_(std::move(socket)), timeout_(timeoutSeconds) {}

// waiting is null when no call is in progress, and then an answer of any id is only logged. A line
// that cannot be parsed is skipped without ending the call, which goes on waiting.
void SocketHost::take(std::vector<std::string>& lines, Waiting* waiting) {
    for (const std::string& line : lines) {
        // Counted before the blank check, so logged numbers match the lines as received, blank
        // ones included.
        ++lineNumber_;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        HostProtocol::Incoming in;
        try {
            in = HostProtocol::read(line);
        } catch (const core::Error& e) {
            core::Log::error("external host: line " + std::to_string(lineNumber_) + " was skipped: " + e.what());
            continue;
        }
        if (in.kind == HostProtocol::Incoming::Message) {
            engine::HostMessages::post(std::move(in.message));
        } else if (waiting && !waiting->done && in.id == waiting->id) {
            waiting->done = true;
            waiting->failed = in.kind == HostProtocol::Incoming::Failure;
            waiting->value = std::move(in.value);
            waiting->error = std::move(in.error);
        } else {
            core::Log::warning("external host: line " + std::to_string(lineNumber_) + " answers call " +
                               std::to_string(in.id) + ", which nobody waits for");
        }
    }
    // read() appends and call() reuses the vector, so lines left here would be handled twice.
    lines.clear();
}

void SocketHost::pump() {
    std::vector<std::string> lines;
    socket_->read(lines, 0);
    take(lines, nullptr);
}

core::Value SocketHost::call(const std::string& method, const core::Values& args, Result result) {
    core::Log::info(HostCallLog::line(method, args));
    if (socket_->closed()) throw core::Error("host method " + method + ": the external host closed the connection");
    Waiting waiting;
    waiting.id = ++nextId_;
    if (!socket_->writeLine(HostProtocol::call(waiting.id, method, args, result)))
        throw core::Error("host method " + method + ": the external host closed the connection");

    using Clock = std::chrono::steady_clock;
    // A steady clock keeps the limit unaffected by changes to the system time.
    const auto deadline = Clock::now() + std::chrono::duration<double>(timeout_);
    std::vector<std::string> lines;
    while (!waiting.done) {
        // Recomputed on each turn, since messages can end a read early: with a limit of 10 s and a
        // message after 4 s, the next read waits at most 6 s.
        const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
        if (left <= 0)
            throw core::Error("host method " + method + ": the external host did not answer within " + seconds(timeout_) + " s");
        socket_->read(lines, left);
        take(lines, &waiting);
        // Tested after take(), so an answer that arrived just before the connection ended still
        // counts.
        if (!waiting.done && socket_->closed())
            throw core::Error("host method " + method + ": the external host closed the connection before answering");
    }
    if (waiting.failed) throw core::Error("host method " + method + " failed: " + waiting.error);
    if (!fits(waiting.value, result))
        throw core::Error("host method " + method + " answered something other than " +
                          (result == Result::Text ? "a text" : "true or false"));
    // A caller that asked for no result gets nil, whatever the host sent along.
    return result == Result::None ? core::Value() : waiting.value;
}

} // namespace hearth::platform
