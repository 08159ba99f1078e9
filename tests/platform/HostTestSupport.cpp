/*
 * Implements the test doubles for the host bridge: ScriptSpy takes over the script call hook,
 * LogSpy collects log lines, and RecordingHost answers from a table.
 */
#include "HostTestSupport.h"

#include "core/Error.h"

namespace hearth::test {

// The previous hook is saved before it is replaced, and the destructor puts it back, so nested
// spies must end in reverse order. The hook captures this, so the spy must stay where it is.
ScriptSpy::ScriptSpy() : saved_(host::HostServices::callFunction) {
    host::HostServices::callFunction = [this](const std::string& name, const core::Values& args) -> std::optional<core::Values> {
        calls.push_back({name, args});
        return core::Values{};
    };
}

ScriptSpy::~ScriptSpy() { host::HostServices::callFunction = saved_; }

std::vector<core::Values> ScriptSpy::mainCalls() const {
    std::vector<core::Values> out;
    for (const Call& c : calls)
        if (c.function == "MainCall") out.push_back(c.args);
    return out;
}

LogSpy::LogSpy() {
    id_ = core::Log::addSink([this](core::LogLevel, std::string_view line) {
        // Lines may be logged from other threads while a test calls text(), so both take the lock.
        std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
    });
}

LogSpy::~LogSpy() { core::Log::removeSink(id_); }

std::string LogSpy::text() const {
    std::lock_guard lock(mutex_);
    std::string all;
    for (const std::string& l : lines_) all += l + "\n";
    return all;
}

core::Value RecordingHost::call(const std::string& method, const core::Values& args, Result result) {
    // Recorded before the lookup, so a call that is then refused still appears in calls.
    calls.push_back({method, args, result});
    const auto it = answers.find(method);
    if (it == answers.end()) throw core::Error("the host application has no method " + method);
    return it->second;
}

} // namespace hearth::test
