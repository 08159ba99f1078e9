#include "platform/AdvertSdk.h"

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
    if (!sdk) sdk = std::make_unique<SandboxAdvertSdk>(SandboxAdvertSettings::fromSettings());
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
