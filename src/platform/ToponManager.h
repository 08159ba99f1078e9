#pragma once
// Rewarded video adverts for scripts. The component initialises the advert SDK when it is created (channel
// AndroidChannel.id, debug logging off, the build's application id and key: settings advert_app_id and
// advert_app_key, never logged), registers the placements scripts give, asks for a showing, and tells
// scripts three things through their global functions (a function scripts do not define is skipped):
//   "ADShowError"(placementId, reason, placementName)  reason 1: no ready advert; 3: the video failed to play
//   "ADShowReward"(placementId, impressionId, placementName)
//   "ADClose"(placementId)
// Every SDK event writes its line to the utility log. Only one showing is tracked: outcomes carry the name
// given to the latest ShowAutoAd.
#include <string>

#include "core/Weak.h"
#include "engine/object/Behaviour.h"
#include "platform/AdvertSdk.h"

namespace hearth::platform {

class ToponManager : public engine::Behaviour {
public:
    static ToponManager* instance() { return instance_.get(); }
    static void setInstance(ToponManager* m) { instance_ = core::Weak<ToponManager>(m); }

    // The name scripts gave with the latest ShowAutoAd.
    std::string placementName;

    void Awake() override;

    void Init();
    // Subscribes the eight handlers (again, on every call) and registers the ids split at every "|" (empty
    // pieces included). A registration that throws is written to the utility error log with its trace.
    void AddAutoLoadAdPlacementID(const std::string& placementIds);
    void ShowAutoAd(const std::string& placementId, const std::string& placementName);

    // The SDK's events.
    void onAdLoad(const std::string& placementId);
    void onAdLoadFail(const std::string& placementId, const AdvertError& error);
    void onAdVideoStartEvent(const std::string& placementId, const AdvertRecord& record);
    void onAdVideoEndEvent(const std::string& placementId, const AdvertRecord& record);
    void onAdVideoFailEvent(const std::string& placementId, const AdvertError& error);
    void onAdClick(const std::string& placementId, const AdvertRecord& record);
    void onReward(const std::string& placementId, const AdvertRecord& record);
    void onAdVideoClosedEvent(const std::string& placementId, const AdvertRecord& record);

private:
    static inline core::Weak<ToponManager> instance_;
};

} // namespace hearth::platform
