#include "platform/HostAdvertSdk.h"

#include "core/Error.h"
#include "core/Log.h"
#include "engine/platform/HostMessages.h"
#include "platform/CallAndroid.h"
#include "platform/HostCallLog.h"

namespace hearth::platform {

using Result = engine::HostActivity::Result;

HostAdvertSdk::HostAdvertSdk() {
    HostCallLog::addSecretMethod("adInit");
    receiver_ = engine::HostMessages::addReceiver(kObject, [this](const std::string& method, const std::string& arg) {
        return receive(method, arg);
    });
}

HostAdvertSdk::~HostAdvertSdk() { engine::HostMessages::removeReceiver(receiver_); }

void HostAdvertSdk::setChannel(const std::string& channel) { CallAndroid::CallHost("adSetChannel", {core::Value(channel)}, Result::None); }

void HostAdvertSdk::setDebugLog(bool on) {
    CallAndroid::CallHost("adSetDebugLog", {core::Value(static_cast<std::int32_t>(on ? 1 : 0))}, Result::None);
}

void HostAdvertSdk::init(const std::string& appId, const std::string& appKey) {
    CallAndroid::CallHost("adInit", {core::Value(appId), core::Value(appKey)}, Result::None);
}

void HostAdvertSdk::addAutoLoadPlacements(const std::vector<std::string>& placementIds) {
    CallAndroid::CallHost("adAddAutoLoadPlacements", {core::Value(nlohmann::json(placementIds).dump())}, Result::None);
}

bool HostAdvertSdk::hasReadyAd(const std::string& placementId) {
    const core::Value v = CallAndroid::CallHost("adIsReady", {core::Value(placementId)}, Result::Flag);
    return v.isBool() && v.asBool();
}

void HostAdvertSdk::show(const std::string& placementId) { CallAndroid::CallHost("adShow", {core::Value(placementId)}, Result::None); }

bool HostAdvertSdk::receive(const std::string& method, const std::string& arg) {
    using Record = void (*)(const RewardedVideoListener&, const std::string&, const AdvertRecord&);
    using Failure = void (*)(const RewardedVideoListener&, const std::string&, const AdvertError&);
    struct Kind {
        const char* method;
        Record record;   // events with an impression record
        Failure failure; // events with an error
        bool plain;      // onAdLoad: the placement alone
    };
    static const Kind kinds[] = {
        {"onAdLoad", nullptr, nullptr, true},
        {"onAdLoadFail", nullptr, +[](const RewardedVideoListener& l, const std::string& id, const AdvertError& e) { if (l.loadFailed) l.loadFailed(id, e); }, false},
        {"onAdVideoStart", +[](const RewardedVideoListener& l, const std::string& id, const AdvertRecord& r) { if (l.videoStarted) l.videoStarted(id, r); }, nullptr, false},
        {"onAdVideoEnd", +[](const RewardedVideoListener& l, const std::string& id, const AdvertRecord& r) { if (l.videoEnded) l.videoEnded(id, r); }, nullptr, false},
        {"onAdVideoFail", nullptr, +[](const RewardedVideoListener& l, const std::string& id, const AdvertError& e) { if (l.videoFailed) l.videoFailed(id, e); }, false},
        {"onAdClick", +[](const RewardedVideoListener& l, const std::string& id, const AdvertRecord& r) { if (l.clicked) l.clicked(id, r); }, nullptr, false},
        {"onReward", +[](const RewardedVideoListener& l, const std::string& id, const AdvertRecord& r) { if (l.rewarded) l.rewarded(id, r); }, nullptr, false},
        {"onAdClose", +[](const RewardedVideoListener& l, const std::string& id, const AdvertRecord& r) { if (l.closed) l.closed(id, r); }, nullptr, false},
    };
    const Kind* kind = nullptr;
    for (const Kind& k : kinds)
        if (method == k.method) kind = &k;
    if (kind == nullptr) return false;

    const auto j = AdvertRecord::parse(arg, nullptr, false);
    const auto text = [&](const char* key) -> std::optional<std::string> {
        if (!j.is_object() || !j.contains(key)) return std::nullopt;
        const auto& v = j[key];
        if (v.is_string()) return v.get<std::string>();
        if (v.is_number()) return v.dump();
        return std::nullopt;
    };
    const std::optional<std::string> id = text("placementId");
    if (!id) {
        core::Log::warning(std::string("advert host: the message ") + kObject + "." + method +
                           " is not a JSON object with a text \"placementId\"; dropped");
        return true;
    }
    AdvertRecord record = AdvertRecord::object();
    AdvertError error;
    if (kind->record) {
        if (!j.contains("record") || !j["record"].is_object()) {
            core::Log::warning(std::string("advert host: the message ") + kObject + "." + method +
                               " has no \"record\" object; dropped");
            return true;
        }
        record = j["record"];
    } else if (kind->failure) {
        error.code = text("code").value_or("");
        error.message = text("message").value_or("");
    }
    // A handler may subscribe again; the new subscription gets the next events.
    const std::vector<RewardedVideoListener> listeners = listeners_;
    for (const RewardedVideoListener& l : listeners) {
        if (kind->plain) {
            if (l.loaded) l.loaded(*id);
        } else if (kind->record) {
            kind->record(l, *id, record);
        } else {
            kind->failure(l, *id, error);
        }
    }
    return true;
}

} // namespace hearth::platform
