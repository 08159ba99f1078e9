#pragma once
// Fixtures for the host-application bridge tests: a fake script side that writes down every "MainCall", a
// log spy, and a host activity that records its calls and answers from a table.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/Value.h"
#include "engine/platform/HostActivity.h"
#include "host/HostServices.h"

namespace hearth::test {

// Installs itself as the script side while it lives: every call lands in `calls` (function name, values).
class ScriptSpy {
public:
    struct Call {
        std::string function;
        core::Values args;
    };
    ScriptSpy();
    ~ScriptSpy();
    std::vector<Call> calls;
    // The values of each "MainCall", in order.
    std::vector<core::Values> mainCalls() const;

private:
    host::HostServices::ScriptCall saved_;
};

class LogSpy {
public:
    LogSpy();
    ~LogSpy();
    std::string text() const;
    bool contains(const std::string& s) const { return text().find(s) != std::string::npos; }

private:
    int id_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

class RecordingHost : public engine::HostActivity {
public:
    struct Call {
        std::string method;
        core::Values args;
        Result result;
    };
    std::vector<Call> calls;
    std::map<std::string, core::Value> answers; // a method missing here raises like a missing host method

    core::Value call(const std::string& method, const core::Values& args, Result result) override;
    std::string kind() const override { return "recording"; }
};

} // namespace hearth::test
