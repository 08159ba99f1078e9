#pragma once
// The advert SDK of desktop runs: no network, no pictures, the life of rewarded videos played out from the
// settings, one event per frame so that scripts see them arrive as they would from a real SDK.
//
//   - init needs an application id of 14 letters and digits and a key of 32 hexadecimal digits (the build's
//     settings advert_app_id and advert_app_key); otherwise it logs that, without the values, and nothing loads;
//   - a registered placement loads ("loaded"), unless it is one of advert_sandbox_unfilled (ids joined by
//     "|"), which fails to load with code "4001", "no fill";
//   - each showing ends as the next word of advert_sandbox_outcomes says ("reward|close|fail", the last word
//     repeating; "reward" when unset): "reward" plays started, ended, reward granted, closed; "close" is
//     closed before the reward (started, closed); "fail" is the video failing to play (code "5001", "video
//     failed to play"). advert_sandbox_click adds a click after the start. Afterwards the placement loads again;
//   - advert_sandbox_register_error, when set, makes every registration throw that text.
// The impression record holds "id" (sandbox-imp-<n>), "placement_id", "network_name" ("sandbox") and "channel".
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/AdvertSdk.h"

namespace hearth::platform {

struct SandboxAdvertSettings {
    std::vector<std::string> unfilled;
    std::vector<std::string> outcomes{"reward"};
    bool click = false;
    std::string registerError;

    static SandboxAdvertSettings fromSettings();
};

class SandboxAdvertSdk : public AdvertSdk {
public:
    explicit SandboxAdvertSdk(SandboxAdvertSettings settings = {}) : settings_(std::move(settings)) {}

    void setChannel(const std::string& channel) override { channel_ = channel; }
    void setDebugLog(bool on) override { debugLog_ = on; }
    void init(const std::string& appId, const std::string& appKey) override;
    void subscribe(RewardedVideoListener listener) override { listeners_.push_back(std::move(listener)); }
    void addAutoLoadPlacements(const std::vector<std::string>& placementIds) override;
    bool hasReadyAd(const std::string& placementId) override;
    void show(const std::string& placementId) override;
    void pump() override;

    const std::string& channel() const { return channel_; }
    bool debugLog() const { return debugLog_; }
    bool initialised() const { return initialised_; }
    // Every id handed to registration, in order (repeats kept).
    const std::vector<std::string>& registrations() const { return registrations_; }
    std::size_t subscriptions() const { return listeners_.size(); }
    bool idle() const { return events_.empty(); }

    // A 14-character id of letters and digits, and a 32-digit hexadecimal key.
    static bool validCredentials(const std::string& appId, const std::string& appKey);

private:
    SandboxAdvertSettings settings_;
    std::string channel_;
    bool debugLog_ = true;
    bool initialised_ = false;
    std::vector<RewardedVideoListener> listeners_;
    std::vector<std::string> registrations_;
    std::map<std::string, bool> ready_; // registered placements: whether an advert is loaded
    std::deque<AdvertEvent> events_;
    std::size_t showings_ = 0;
};

} // namespace hearth::platform
