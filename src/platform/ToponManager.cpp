/*
 * Connects the advert SDK to the game's scripts. Awake() publishes the component and initialises
 * the SDK, AddAutoLoadAdPlacementID() subscribes the handlers and registers placements, and
 * ShowAutoAd() starts a showing. The SDK's events then come back through the on... handlers, which
 * log them and call the script functions ADShowError, ADShowReward and ADClose. placementName
 * carries the caller's name from ShowAutoAd() to those later calls. The registration at the end
 * makes the same methods available to scripts.
 */
#include "platform/ToponManager.h"

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "engine/platform/Settings.h"
#include "host/HostServices.h"
#include "res/util/AndroidChannel.h"

namespace hearth::platform {

namespace {

using host::HostServices;

// Pieces are kept even when empty, so "a|b" gives two ids and an empty text gives one empty id,
// not an empty list. When no further bar is found, bar is npos and substr stops at the end of the
// text.
std::vector<std::string> splitAtBars(const std::string& ids) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = ids.find('|', start);
        out.push_back(ids.substr(start, bar - start));
        if (bar == std::string::npos) return out;
        start = bar + 1;
    }
}

// A missing or null id becomes an empty text. A string is taken bare, because dump() would put
// quotes around it; other values become their JSON text, so the number 42 gives "42".
std::string impressionId(const AdvertRecord& record) {
    const auto it = record.find("id");
    if (it == record.end() || it->is_null()) return "";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

} // namespace

// The instance is set before Init(), so it is already in place while the SDK starts up.
void ToponManager::Awake() {
    setInstance(this);
    Init();
}

void ToponManager::Init() {
    AdvertSdk& sdk = AdvertSdk::current();
    // Channel and debug flag go in before init(), because the sandbox SDK consults both there when
    // it decides whether and what to log.
    sdk.setChannel(res::AndroidChannel::id);
    sdk.setDebugLog(false);
    // Unset settings arrive as empty texts. The sandbox SDK answers those with a logged error, not
    // a throw, so Awake() still completes, and placements registered afterwards report a failed
    // load.
    sdk.init(engine::Settings::getString("advert_app_id", ""), engine::Settings::getString("advert_app_key", ""));
}

void ToponManager::AddAutoLoadAdPlacementID(const std::string& placementIds) {
    AdvertSdk& sdk = AdvertSdk::current();
    // The handlers reach this component only while it lives.
    const core::Weak<ToponManager> self(this);
    // Builds one listener callback from a pointer to a member function. The inner lambda is
    // generic, so the same code serves handlers that take only an id and those that also take a
    // record or an error. The weak reference is copied into each callback, and an event that
    // arrives after the component is gone is dropped.
    auto on = [self](auto member) {
        return [self, member](const std::string& id, const auto&... rest) {
            if (ToponManager* m = self.get()) (m->*member)(id, rest...);
        };
    };
    RewardedVideoListener l;
    l.loaded = on(&ToponManager::onAdLoad);
    l.loadFailed = on(&ToponManager::onAdLoadFail);
    l.videoStarted = on(&ToponManager::onAdVideoStartEvent);
    l.videoEnded = on(&ToponManager::onAdVideoEndEvent);
    l.videoFailed = on(&ToponManager::onAdVideoFailEvent);
    l.clicked = on(&ToponManager::onAdClick);
    l.rewarded = on(&ToponManager::onReward);
    l.closed = on(&ToponManager::onAdVideoClosedEvent);
    // Subscribed before the placements are registered, so that the handlers are in place for the
    // first load events.
    sdk.subscribe(std::move(l));
    // A failed registration is logged with a trace-like text and goes no further, so the calling
    // script carries on. The subscription made above remains.
    try {
        sdk.addAutoLoadPlacements(splitAtBars(placementIds));
    } catch (const std::exception& e) {
        HostServices::LogError(std::string("core::Error: ") + e.what() +
                               "\n  at AdvertSdk.addAutoLoadPlacements\n  at ToponManager.AddAutoLoadAdPlacementID(\"" +
                               placementIds + "\")");
    }
}

// Asks for readiness first, because show() in the sandbox SDK silently ignores a placement that is
// not ready, and the script would then hear nothing.
void ToponManager::ShowAutoAd(const std::string& placementId, const std::string& name) {
    // Stored before show(), since the reward and failure handlers run later and get only the
    // placement id from the SDK. They pass on the name of the latest ShowAutoAd() call, whichever
    // placement it was for.
    placementName = name;
    HostServices::Log("Topon placementId : " + placementId);
    AdvertSdk& sdk = AdvertSdk::current();
    if (sdk.hasReadyAd(placementId)) {
        HostServices::Log("Topon reday : " + placementId);
        sdk.show(placementId);
    } else {
        HostServices::Log("Topon not ready: " + placementId);
        // The second argument tells scripts the two failures apart: 1 here, when no advert was
        // ready, and 3 in onAdVideoFailEvent(), when the video could not play.
        HostServices::callFunction("ADShowError", {core::Value(placementId), core::Value(1), core::Value(placementName)});
    }
}

void ToponManager::onAdLoad(const std::string& placementId) {
    HostServices::Log("Developer callback onAdLoad :" + placementId);
}

// Only logged: scripts learn that a placement has no advert when they try to show it.
void ToponManager::onAdLoadFail(const std::string& placementId, const AdvertError& error) {
    HostServices::Log("Developer callback onAdLoadFail :" + placementId + "--erg.code:" + error.code +
                      "--msg:" + error.message);
}

void ToponManager::onAdVideoStartEvent(const std::string&, const AdvertRecord& record) {
    HostServices::Log("Developer onAdVideoStartEvent------->" + advertRecordText(record));
}

void ToponManager::onAdVideoEndEvent(const std::string&, const AdvertRecord& record) {
    HostServices::Log("Developer onAdVideoEndEvent------->" + advertRecordText(record));
}

void ToponManager::onAdVideoFailEvent(const std::string& placementId, const AdvertError& error) {
    // The message is logged as a quoted one-line JSON string. The replace handler substitutes
    // invalid UTF-8, on which dump() would otherwise throw and so skip the script call below.
    HostServices::Log(nlohmann::json(error.message).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    HostServices::callFunction("ADShowError", {core::Value(placementId), core::Value(3), core::Value(placementName)});
}

void ToponManager::onAdClick(const std::string& placementId, const AdvertRecord&) {
    HostServices::Log("Developer callback onAdClick :" + placementId);
}

// The impression id goes along with the placement, so a script can tell one showing from another
// of the same placement.
void ToponManager::onReward(const std::string& placementId, const AdvertRecord& record) {
    HostServices::Log("Developer onReward------->" + advertRecordText(record));
    HostServices::callFunction("ADShowReward",
                               {core::Value(placementId), core::Value(impressionId(record)), core::Value(placementName)});
}

// Closing does not imply a reward: the sandbox SDK sends this event for "close" as well as
// "reward", in the latter case after the reward. For a video that failed it sends none, so
// ADShowError is the only call then.
void ToponManager::onAdVideoClosedEvent(const std::string& placementId, const AdvertRecord& record) {
    HostServices::Log("Developer onAdVideoClosedEvent------->" + advertRecordText(record));
    HostServices::callFunction("ADClose", {core::Value(placementId)});
}

namespace {

// Scripts hand records as JSON text; a text that is not a JSON object is refused.
AdvertRecord recordFrom(const std::string& text, const char* handler) {
    // With exceptions switched off, malformed text comes back as a discarded value. Broken syntax
    // and valid JSON of another type, such as "[1]", therefore end in the same core::Error, which
    // names the handler.
    auto record = AdvertRecord::parse(text, nullptr, false);
    if (record.is_discarded() || !record.is_object())
        throw core::Error(std::string("ToponManager.") + handler + ": the record is not a JSON object");
    return record;
}

} // namespace

// Handlers that take only texts are bound directly. Those with an error or a record go through
// small adapters, because scripts pass an error as two texts, code and message, and a record as
// JSON text. A script calling a handler this way gets the same logging and script calls as an SDK
// event.
static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<ToponManager>(r, "ToponManager")
        .base<engine::Behaviour>()
        .constructor<>()
        .staticProperty("instance", +[] { return ToponManager::instance(); },
                        +[](ToponManager* m) { ToponManager::setInstance(m); })
        .field("placementName", &ToponManager::placementName)
        .method("Init", &ToponManager::Init)
        .method("AddAutoLoadAdPlacementID", &ToponManager::AddAutoLoadAdPlacementID)
        .method("ShowAutoAd", &ToponManager::ShowAutoAd)
        .method("onAdLoad", &ToponManager::onAdLoad)
        .method("onAdLoadFail",
                +[](ToponManager& m, const std::string& id, const std::string& code, const std::string& msg) {
                    m.onAdLoadFail(id, {code, msg});
                })
        .method("onAdVideoStartEvent", +[](ToponManager& m, const std::string& id, const std::string& record) {
            // The record is parsed before the handler is entered, so a refused text logs nothing
            // and calls no script function.
            m.onAdVideoStartEvent(id, recordFrom(record, "onAdVideoStartEvent"));
        })
        .method("onAdVideoEndEvent", +[](ToponManager& m, const std::string& id, const std::string& record) {
            m.onAdVideoEndEvent(id, recordFrom(record, "onAdVideoEndEvent"));
        })
        .method("onAdVideoFailEvent",
                +[](ToponManager& m, const std::string& id, const std::string& code, const std::string& msg) {
                    m.onAdVideoFailEvent(id, {code, msg});
                })
        .method("onAdClick", +[](ToponManager& m, const std::string& id, const std::string& record) {
            m.onAdClick(id, recordFrom(record, "onAdClick"));
        })
        .method("onReward", +[](ToponManager& m, const std::string& id, const std::string& record) {
            m.onReward(id, recordFrom(record, "onReward"));
        })
        .method("onAdVideoClosedEvent", +[](ToponManager& m, const std::string& id, const std::string& record) {
            m.onAdVideoClosedEvent(id, recordFrom(record, "onAdVideoClosedEvent"));
        });
});

} // namespace hearth::platform
