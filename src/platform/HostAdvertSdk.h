#pragma once
// The advert SDK of a run whose host application owns the real one (an external host on --host-socket).
// Operations are call-outs to the host, events come back as host messages to the object "ToponSdk", one
// text argument each, a JSON object:
//
//   call-out (arguments)                           answer
//   "adSetChannel" (text channel)                  none
//   "adSetDebugLog" (int 0 or 1)                   none
//   "adInit" (text app id, text app key)           none      (a secret method: its arguments are never logged)
//   "adAddAutoLoadPlacements" (text JSON array)    none      e.g. ["a",""]
//   "adIsReady" (text placement id)                flag
//   "adShow" (text placement id)                   none
//
//   message to "ToponSdk"          argument
//   "onAdLoad"                     {"placementId":"a"}
//   "onAdLoadFail", "onAdVideoFail" {"placementId":"a","code":"4001","message":"no fill"}
//   "onAdVideoStart", "onAdVideoEnd", "onAdClick", "onReward", "onAdClose"
//                                  {"placementId":"a","record":{"id":"<impression id>", ...}}
//
// A message whose argument is not such an object, or a method not listed, is logged and dropped. A call-out
// the host does not answer raises core::Error in the caller.
#include <string>
#include <vector>

#include "platform/AdvertSdk.h"

namespace hearth::platform {

class HostAdvertSdk : public AdvertSdk {
public:
    static constexpr const char* kObject = "ToponSdk";

    // Call-outs go through CallAndroid::CallHost to the run's host activity.
    HostAdvertSdk();
    ~HostAdvertSdk() override;
    HostAdvertSdk(const HostAdvertSdk&) = delete;
    HostAdvertSdk& operator=(const HostAdvertSdk&) = delete;

    void setChannel(const std::string& channel) override;
    void setDebugLog(bool on) override;
    void init(const std::string& appId, const std::string& appKey) override;
    void subscribe(RewardedVideoListener listener) override { listeners_.push_back(std::move(listener)); }
    void addAutoLoadPlacements(const std::vector<std::string>& placementIds) override;
    bool hasReadyAd(const std::string& placementId) override;
    void show(const std::string& placementId) override;
    void pump() override {}

    // One message from the host; true when it was one of the SDK's (taken, even when malformed).
    bool receive(const std::string& method, const std::string& arg);

private:
    std::vector<RewardedVideoListener> listeners_;
    int receiver_ = 0;
};

} // namespace hearth::platform
