/*
 * Swaps three static function slots of HostServices for lambdas that append to this object's
 * vectors, and puts the saved functions back on destruction. The slots are shared by the process,
 * so nested recorders must go in reverse order of creation, or the lambda of a dead one would be
 * put back.
 */
#pragma once
// Records the calls that platform code makes into scripts (HostServices::callFunction) and the utility log's
// lines, while it lives; both are put back afterwards.
#include <string>
#include <vector>

#include "core/Value.h"
#include "host/HostServices.h"

namespace hearth::testing::platform {

class ScriptCallRecorder {
public:
    struct Call {
        std::string function;
        core::Values args;
        // The call as text: ADShowError(a, 1, shop).
        std::string text() const {
            std::string out = function + "(";
            for (std::size_t i = 0; i < args.size(); ++i) {
                if (i) out += ", ";
                const core::Value& v = args[i];
                // Numbers are printed as integers; a value that is neither text nor number shows
                // only the name of its kind.
                out += v.isText() ? v.asText() : v.isNumber() ? std::to_string(v.asInt64()) : std::string(v.kindName());
            }
            return out + ")";
        }
    };

    ScriptCallRecorder() : savedCall_(host::HostServices::callFunction), savedLog_(host::HostServices::log),
                           savedError_(host::HostServices::logError) {
        host::HostServices::callFunction = [this](const std::string& name, const core::Values& args) {
            calls.push_back({name, args});
            // The empty optional hands the caller no script values, as nothing was run.
            return std::optional<core::Values>();
        };
        host::HostServices::log = [this](const std::string& line) { log.push_back(line); };
        host::HostServices::logError = [this](const std::string& line) { errors.push_back(line); };
    }
    ~ScriptCallRecorder() {
        host::HostServices::callFunction = savedCall_;
        host::HostServices::log = savedLog_;
        host::HostServices::logError = savedError_;
    }
    // The installed lambdas capture this, so a copy would record nothing itself and yet restore
    // the slots when it goes.
    ScriptCallRecorder(const ScriptCallRecorder&) = delete;
    ScriptCallRecorder& operator=(const ScriptCallRecorder&) = delete;

    std::vector<std::string> callTexts() const {
        std::vector<std::string> out;
        for (const Call& c : calls) out.push_back(c.text());
        return out;
    }

    std::vector<Call> calls;
    std::vector<std::string> log;
    std::vector<std::string> errors;

private:
    host::HostServices::ScriptCall savedCall_;
    std::function<void(const std::string&)> savedLog_;
    std::function<void(const std::string&)> savedError_;
};

} // namespace hearth::testing::platform
