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
        if (choice != "auto" && choice != "sandbox" && choice != "host")
            throw core::Error("advert_sdk: \"" + choice + "\" is none of auto, sandbox, host");
        // The external host owns a real SDK; the desktop host knows none.
        const bool host = choice == "host" || (choice == "auto" && CallAndroid::GetAndroidJavaObject()->kind() == "external");
        if (host)
            sdk = std::make_unique<HostAdvertSdk>();
        else
            sdk = std::make_unique<SandboxAdvertSdk>(SandboxAdvertSettings::fromSettings());
    }
    return *sdk;
}

void AdvertSdk::install(std::unique_ptr<AdvertSdk> sdk) { slot() = std::move(sdk); }

void AdvertSdk::Pump() {
    if (auto& sdk = slot()) sdk->pump();
}

std::string advertRecordText(const AdvertRecord& record) {
    return record.dump(-1, ' ', false, AdvertRecord::error_handler_t::replace);
}

} // namespace hearth::platform
