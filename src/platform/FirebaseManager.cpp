/*
 * Forwards analytics events from scripts and native code to the current Analytics client, and runs
 * that client's dependency check when the component awakes. The LogEvent overloads are static and
 * meet in the local send, which needs neither an instance nor a finished check. Scripts see a
 * single LogEvent, whose entry function inspects the argument kinds and calls the matching
 * overload. The check's outcome lives in a shared Check object, separate from the event path.
 */
#include "platform/FirebaseManager.h"

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "core/Log.h"
#include "host/HostServices.h"

namespace hearth::platform {

// A client that cannot be obtained leaves the pointer null, but the check is still started, so
// that done is set in that case too. The callback captures the shared Check and not this, which
// keeps it valid if the component dies first.
void FirebaseManager::Awake() {
    Analytics* client = nullptr;
    try {
        client = &Analytics::current();
    } catch (const std::exception& e) {
        core::Log::error(e.what());
    }
    Analytics::checkDependencies([check = check_, client](Analytics::Dependencies status) {
        // Both conditions are needed: an Available status without a client stores nothing and is
        // logged under the name of UnavailableMissing.
        if (status == Analytics::Dependencies::Available && client != nullptr)
            check->app.store(client);
        else
            core::Log::error(std::string("Could not resolve all Firebase dependencies: ") +
                             Analytics::dependenciesName(client != nullptr ? status
                                                                           : Analytics::Dependencies::UnavailableMissing));
        // Must stay after the store to app: a reader that sees done as true can then rely on app
        // holding its final value.
        check->done.store(true);
    });
}

namespace {

// Standard exceptions from the client stop here and become an error line, so reporting an event
// does not break the caller's flow.
void send(const std::string& name, std::vector<AnalyticsParameter> parameters) {
    try {
        Analytics::current().logEvent(name, parameters);
    } catch (const std::exception& e) {
        // No data folder for the queue: the event cannot be kept.
        core::Log::error(std::string(e.what()) + " (the event " + name + " is lost)");
    }
}

} // namespace

void FirebaseManager::LogEvent(const std::string& name) {
    host::HostServices::Log("EventName:" + name);
    send(name, {});
}

// A plain int argument matches this overload exactly; without it, such a call would be ambiguous
// between the 64-bit and the double form.
void FirebaseManager::LogEvent(const std::string& name, const std::string& parameterName, std::int32_t parameterValue) {
    send(name, {AnalyticsParameter(parameterName, parameterValue)});
}

void FirebaseManager::LogEvent(const std::string& name, const std::string& parameterName, std::int64_t parameterValue) {
    send(name, {AnalyticsParameter(parameterName, parameterValue)});
}

void FirebaseManager::LogEvent(const std::string& name, const std::string& parameterName, double parameterValue) {
    send(name, {AnalyticsParameter(parameterName, parameterValue)});
}

void FirebaseManager::LogEvent(const std::string& name, const std::string& parameterName,
                               const std::string& parameterValue) {
    send(name, {AnalyticsParameter(parameterName, parameterValue)});
}

void FirebaseManager::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    send(name, parameters);
}

namespace {

bool isScriptNumber(const core::Value& v) {
    return v.kind() == core::ValueKind::Double || v.kind() == core::ValueKind::Float;
}
// Unsigned values count as long as they fit the signed type: 9223372036854775807 is accepted,
// 9223372036854775808 is not and ends in the invalid-arguments error.
bool isInt64(const core::Value& v) {
    return v.kind() == core::ValueKind::Int64 ||
           (v.kind() == core::ValueKind::UInt64 && v.asUInt64() <= static_cast<std::uint64_t>(INT64_MAX));
}

// The script entry: picks the form as the header says.
core::Value logEventFromScript(const core::Value* args, std::size_t n) {
    if (n >= 1 && args[0].isText()) {
        const std::string& name = args[0].asText();
        if (n == 1) {
            FirebaseManager::LogEvent(name);
            return {};
        }
        // Three arguments can also be a name and two AnalyticsParameter objects. The second
        // argument then is not a text, and the call falls through to the list form below.
        if (n == 3 && args[1].isText()) {
            const core::Value& v = args[2];
            if (isScriptNumber(v)) {
                FirebaseManager::LogEvent(name, args[1].asText(), v.asNumber());
                return {};
            }
            if (isInt64(v)) {
                FirebaseManager::LogEvent(name, args[1].asText(), v.asInt64());
                return {};
            }
            if (v.isText()) {
                FirebaseManager::LogEvent(name, args[1].asText(), v.asText());
                return {};
            }
        }
        std::vector<AnalyticsParameter> parameters;
        for (std::size_t i = 1; i < n; ++i) {
            const auto* p = args[i].as<AnalyticsParameter>();
            // The first argument of another type stops the loop, which leaves the list shorter
            // than n - 1. With a name, one parameter and a bool, n is 3 and the size is 1, so the
            // call is refused and no partial event is sent.
            if (p == nullptr) break;
            parameters.push_back(*p);
        }
        if (parameters.size() == n - 1) {
            FirebaseManager::LogEvent(name, parameters);
            return {};
        }
    }
    throw core::Error("invalid arguments to method: FirebaseManager.LogEvent");
}

} // namespace

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<FirebaseManager>(r, "FirebaseManager")
        .base<engine::Behaviour>()
        .constructor<>()
        .rawStaticMethod("LogEvent", &logEventFromScript);
});

} // namespace hearth::platform
