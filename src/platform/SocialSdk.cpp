/*
 * Keeps the process's SDK in one slot: current() creates the desktop backend when the slot is
 * empty, install() replaces what is there, and Pump() creates nothing.
 */
#include "platform/SocialSdk.h"

#include "platform/DesktopSocialSdk.h"

namespace hearth::platform {

namespace {

std::unique_ptr<SocialSdk>& slot() {
    static std::unique_ptr<SocialSdk> sdk;
    return sdk;
}

} // namespace

SocialSdk& SocialSdk::current() {
    auto& sdk = slot();
    if (!sdk) sdk = std::make_unique<DesktopSocialSdk>(DesktopSocialSettings::fromSettings());
    return *sdk;
}

void SocialSdk::install(std::unique_ptr<SocialSdk> sdk) { slot() = std::move(sdk); }

void SocialSdk::Pump() {
    if (auto& sdk = slot()) sdk->pump();
}

} // namespace hearth::platform
