/*
 * Bridges the AdvertSdk interface to a host application: operations leave through
 * CallAndroid::CallHost, and events come back through a receiver registered with HostMessages. The
 * constructor registers that receiver and the destructor removes it, so messages are taken for the
 * object's lifetime. An incoming message is matched by method name, checked as JSON, turned into
 * an AdvertEvent and delivered to the listeners gathered by subscribe.
 */
#include "platform/HostAdvertSdk.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "core/Error.h"
#include "core/Log.h"
#include "engine/platform/HostMessages.h"
#include "platform/CallAndroid.h"
#include "platform/HostCallLog.h"

namespace hearth::platform {

using Result = engine::HostActivity::Result;

HostAdvertSdk::HostAdvertSdk() {
    // Done before init can be called, so the app id and key are hidden from the first "adInit" log
    // line on.
    HostCallLog::addSecretMethod("adInit");
    receiver_ = engine::HostMessages::addReceiver(
        kObject, [this](const std::string& method, const std::string& arg) { return receive(method, arg); });
}

// The receiver's lambda holds this, so it must be unregistered before the object goes away.
HostAdvertSdk::~HostAdvertSdk() { engine::HostMessages::removeReceiver(receiver_); }

void HostAdvertSdk::setChannel(const std::string& channel) {
    CallAndroid::CallHost("adSetChannel", {core::Value(channel)}, Result::None);
}

void HostAdvertSdk::setDebugLog(bool on) {
    // Sent as 1 or 0 because a call-out takes int32 and text arguments, not bools.
    CallAndroid::CallHost("adSetDebugLog", {core::Value(static_cast<std::int32_t>(on ? 1 : 0))}, Result::None);
}

void HostAdvertSdk::init(const std::string& appId, const std::string& appKey) {
    CallAndroid::CallHost("adInit", {core::Value(appId), core::Value(appKey)}, Result::None);
}

void HostAdvertSdk::addAutoLoadPlacements(const std::vector<std::string>& placementIds) {
    // The list travels as one text argument: two ids "a" and "b" become ["a","b"], and an empty
    // list becomes [].
    CallAndroid::CallHost("adAddAutoLoadPlacements", {core::Value(nlohmann::json(placementIds).dump())}, Result::None);
}

bool HostAdvertSdk::hasReadyAd(const std::string& placementId) {
    const core::Value v = CallAndroid::CallHost("adIsReady", {core::Value(placementId)}, Result::Flag);
    // An answer that is not a bool counts as not ready.
    return v.isBool() && v.asBool();
}

void HostAdvertSdk::show(const std::string& placementId) {
    CallAndroid::CallHost("adShow", {core::Value(placementId)}, Result::None);
}

bool HostAdvertSdk::receive(const std::string& method, const std::string& arg) {
    using Kind = AdvertEvent::Kind;
    static const std::pair<const char*, Kind> kMethods[] = {
        {"onAdLoad", Kind::Loaded},        {"onAdLoadFail", Kind::LoadFailed}, {"onAdVideoStart", Kind::Started},
        {"onAdVideoEnd", Kind::Ended},     {"onAdVideoFail", Kind::Failed},    {"onAdClick", Kind::Clicked},
        {"onReward", Kind::Rewarded},      {"onAdClose", Kind::Closed},
    };
    const auto found = std::find_if(std::begin(kMethods), std::end(kMethods),
                                    [&](const auto& m) { return method == m.first; });
    // False tells the caller the message is not one of ours. From here on the result is true even
    // when the message is dropped, since the method name was recognised.
    if (found == std::end(kMethods)) return false;
    AdvertEvent event{found->second, "", AdvertRecord::object(), {}};

    const std::string name = std::string(kObject) + "." + method;
    const auto j = AdvertRecord::parse(arg, nullptr, false);
    const auto text = [&](const char* key) -> std::optional<std::string> {
        // The contains test must come first: j is const, and operator[] on a const JSON object
        // requires the key to exist. Text that failed to parse is no object either, so it ends
        // here as well.
        if (!j.is_object() || !j.contains(key)) return std::nullopt;
        const auto& v = j[key];
        if (v.is_string()) return v.get<std::string>();
        // Numbers are accepted as text, so a host may send "code":4001 or "code":"4001" with the
        // same effect.
        if (v.is_number()) return v.dump();
        return std::nullopt;
    };
    const std::optional<std::string> id = text("placementId");
    if (!id) {
        core::Log::warning("advert host: the message " + name +
                           " is not a JSON object with a text \"placementId\"; dropped");
        return true;
    }
    event.placementId = *id;
    // A missing record drops the event, whereas a missing code or message is replaced by "" and
    // the event is still delivered.
    if (event.carriesRecord()) {
        if (!j.contains("record") || !j["record"].is_object()) {
            core::Log::warning("advert host: the message " + name + " has no \"record\" object; dropped");
            return true;
        }
        event.record = j["record"];
    } else if (event.carriesError()) {
        event.error = {text("code").value_or(""), text("message").value_or("")};
    }
    deliverAdvertEvent(listeners_, event);
    return true;
}

} // namespace hearth::platform
