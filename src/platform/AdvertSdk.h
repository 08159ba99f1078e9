#pragma once
// The advert-mediation SDK as the advert bridge uses it: channel, debug logging, initialisation with the
// application id and key, and the auto-load rewarded-video object (event subscription, auto-load placements,
// readiness, showing). Events reach every subscriber on the main thread, inside pump(), which the frame loop
// calls once per frame; a second subscription gets every event a second time.
//
// Backends: the sandbox (SandboxAdvertSdk, the default: readiness, failures, reward and closing from the
// settings) and, with --host-socket, the external host's (HostAdvertSdk).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace hearth::platform {

// An impression record as a key-value dictionary; its "id" is the impression id.
using AdvertRecord = nlohmann::ordered_json;

struct AdvertError {
    std::string code;
    std::string message;
};

// One subscription to the rewarded-video object's events. A member left empty ignores its event.
struct RewardedVideoListener {
    std::function<void(const std::string& placementId)> loaded;
    std::function<void(const std::string& placementId, const AdvertError&)> loadFailed;
    std::function<void(const std::string& placementId, const AdvertRecord&)> videoStarted;
    std::function<void(const std::string& placementId, const AdvertRecord&)> videoEnded;
    std::function<void(const std::string& placementId, const AdvertError&)> videoFailed;
    std::function<void(const std::string& placementId, const AdvertRecord&)> clicked;
    std::function<void(const std::string& placementId, const AdvertRecord&)> rewarded;
    std::function<void(const std::string& placementId, const AdvertRecord&)> closed;
};

// One event of the rewarded-video object, as the backends queue or receive them.
struct AdvertEvent {
    enum class Kind { Loaded, LoadFailed, Started, Ended, Failed, Clicked, Rewarded, Closed };
    Kind kind;
    std::string placementId;
    AdvertRecord record; // Started, Ended, Clicked, Rewarded, Closed
    AdvertError error;   // LoadFailed, Failed

    bool carriesRecord() const { return kind != Kind::Loaded && kind != Kind::LoadFailed && kind != Kind::Failed; }
    bool carriesError() const { return kind == Kind::LoadFailed || kind == Kind::Failed; }
};

// Hands the event to each listener in turn (a copy of the list: a handler may subscribe again, and the new
// subscription gets the next events).
void deliverAdvertEvent(std::vector<RewardedVideoListener> listeners, const AdvertEvent& event);

class AdvertSdk {
public:
    virtual ~AdvertSdk() = default;

    virtual void setChannel(const std::string& channel) = 0;
    virtual void setDebugLog(bool on) = 0;
    // The id and key are secrets of the build: no backend logs them.
    virtual void init(const std::string& appId, const std::string& appKey) = 0;

    virtual void subscribe(RewardedVideoListener listener) = 0;
    // Registers placements for auto-loading; may throw core::Error.
    virtual void addAutoLoadPlacements(const std::vector<std::string>& placementIds) = 0;
    virtual bool hasReadyAd(const std::string& placementId) = 0;
    virtual void show(const std::string& placementId) = 0;

    // Main thread, once per frame: delivers the events that are due.
    virtual void pump() = 0;

    // ---- the process's SDK ----
    // The backend the setting advert_sdk names: "sandbox", "host" (HostAdvertSdk), or "auto" (the default):
    // the host's when the run's host is the external one, else the sandbox.
    static AdvertSdk& current();
    // Replaces it (the app at start, tests); null: the next current() chooses again.
    static void install(std::unique_ptr<AdvertSdk> sdk);
    // The frame's part: pumps the process's SDK if one was made.
    static void Pump();
};

// The record as JSON text, for log lines.
std::string advertRecordText(const AdvertRecord& record);

} // namespace hearth::platform
