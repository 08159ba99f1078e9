/*
 * Holds the process's one advert SDK and hands backend events to listeners. current() makes the
 * backend on first use from the advert_sdk setting, unless install() has put one in the slot; the
 * frame loop then drives it through Pump().
 */
#include "platform/AdvertSdk.h"

#include "core/Error.h"
#include "engine/platform/Settings.h"
#include "platform/CallAndroid.h"
#include "platform/HostAdvertSdk.h"
#include "platform/SandboxAdvertSdk.h"

namespace hearth::platform {

namespace {

std::unique_ptr<AdvertSdk>& slot() {
    static std::unique_ptr<AdvertSdk> sdk;
    return sdk;
}

} // namespace

AdvertSdk& AdvertSdk::current() {
    auto& sdk = slot();
    if (!sdk) {
        const std::string choice = engine::Settings::getString("advert_sdk", "auto");
        // Thrown while the slot is still empty, so the next call reads the setting again.
        if (choice != "auto" && choice != "sandbox" && choice != "host")
            throw core::Error("advert_sdk: \"" + choice + "\" is none of auto, sandbox, host");
        // The external host owns a real SDK; the desktop host knows none.
        const bool host =
            choice == "host" || (choice == "auto" && CallAndroid::GetAndroidJavaObject()->kind() == "external");
        if (host)
            sdk = std::make_unique<HostAdvertSdk>();
        else
            sdk = std::make_unique<SandboxAdvertSdk>(SandboxAdvertSettings::fromSettings());
    }
    return *sdk;
}

void AdvertSdk::install(std::unique_ptr<AdvertSdk> sdk) { slot() = std::move(sdk); }

void AdvertSdk::Pump() {
    // Looks at the slot rather than calling current(), so pumping never creates a backend.
    if (auto& sdk = slot()) sdk->pump();
}

void deliverAdvertEvent(std::vector<RewardedVideoListener> listeners, const AdvertEvent& e) {
    using Kind = AdvertEvent::Kind;
    for (const RewardedVideoListener& l : listeners) {
        // The kind decides what is passed besides the placement: Rewarded brings the record,
        // LoadFailed the error, Loaded nothing more.
        switch (e.kind) {
        case Kind::Loaded: if (l.loaded) l.loaded(e.placementId); break;
        case Kind::LoadFailed: if (l.loadFailed) l.loadFailed(e.placementId, e.error); break;
        case Kind::Started: if (l.videoStarted) l.videoStarted(e.placementId, e.record); break;
        case Kind::Ended: if (l.videoEnded) l.videoEnded(e.placementId, e.record); break;
        case Kind::Failed: if (l.videoFailed) l.videoFailed(e.placementId, e.error); break;
        case Kind::Clicked: if (l.clicked) l.clicked(e.placementId, e.record); break;
        case Kind::Rewarded: if (l.rewarded) l.rewarded(e.placementId, e.record); break;
        case Kind::Closed: if (l.closed) l.closed(e.placementId, e.record); break;
        }
    }
}

std::string advertRecordText(const AdvertRecord& record) {
    // Compact, on one line. Invalid UTF-8 is replaced instead of throwing, as the default handler
    // would, so a log line cannot fail on a record's text.
    return record.dump(-1, ' ', false, AdvertRecord::error_handler_t::replace);
}

} // namespace hearth::platform
