#pragma once
// The static front scripts report analytics events through. Each LogEvent form hands its event to the run's
// analytics client (Analytics) and returns at once; only the name-only form writes a line, "EventName:<name>",
// to the utility log. The component, placed in a scene, starts the client's dependency check when it is
// created; the check ends on a worker thread, which only stores `app` or writes "Could not resolve all
// Firebase dependencies: <status>" to the engine's error log. Events logged before, or after a failed check,
// go to the client all the same.
//
// Scripts: one argument is the name-only form; three arguments are tried as the double form (a script
// number), the 64-bit form (a 64-bit integer value), then the text form; a name followed by any number of
// AnalyticsParameter objects is the list form; anything else is refused with "invalid arguments to method:
// FirebaseManager.LogEvent". The 32-bit form is for the shell's own code.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/Behaviour.h"
#include "platform/Analytics.h"

namespace hearth::platform {

class FirebaseManager : public engine::Behaviour {
public:
    void Awake() override;

    // The analytics client, once the dependency check has passed; null before and after a failed check.
    Analytics* app() const { return check_->app.load(); }
    // Whether the check started by Awake has ended (either way).
    bool checkDone() const { return check_->done.load(); }

    static void LogEvent(const std::string& name);
    static void LogEvent(const std::string& name, const std::string& parameterName, std::int32_t parameterValue);
    static void LogEvent(const std::string& name, const std::string& parameterName, std::int64_t parameterValue);
    static void LogEvent(const std::string& name, const std::string& parameterName, double parameterValue);
    static void LogEvent(const std::string& name, const std::string& parameterName, const std::string& parameterValue);
    static void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters);

private:
    // Shared with the worker that finishes the check, which may outlive the component.
    struct Check {
        std::atomic<Analytics*> app{nullptr};
        std::atomic<bool> done{false};
    };
    std::shared_ptr<Check> check_ = std::make_shared<Check>();
};

} // namespace hearth::platform
