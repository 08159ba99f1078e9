/*
 * Checks which host PlatformHost::install puts behind HostBridge for a given host_application
 * setting, and that what a host posts waits for PlatformHost::pump. Settings and engine are shared
 * by the whole process, so the fixture clears both after each test.
 */
#include <gtest/gtest.h>

#include "core/Error.h"
#include "engine/object/Engine.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/HostMessages.h"
#include "engine/platform/Settings.h"
#include "platform/PlatformHost.h"

using namespace hearth;

namespace {
struct PlatformHostTest : ::testing::Test {
    void TearDown() override {
        engine::Settings::clear();
        engine::Engine::instance().reset();
    }
};
} // namespace

TEST_F(PlatformHostTest, TheSettingChoosesTheHostWithoutASocket) {
    platform::PlatformHost::install({});
    EXPECT_EQ(engine::HostBridge::currentActivity()->kind(), "desktop");
    // The setting is read at each install, and a later install replaces the host of the earlier
    // one.
    engine::Settings::set("host_application", "none");
    platform::PlatformHost::install({});
    EXPECT_EQ(engine::HostBridge::currentActivity()->kind(), "null");
    engine::Settings::set("host_application", "phone");
    try {
        platform::PlatformHost::install({});
        ADD_FAILURE() << "an unknown host passed";
    } catch (const core::Error& e) {
        EXPECT_STREQ(e.what(), "the setting host_application is \"phone\": it takes desktop or none");
    }
}

TEST_F(PlatformHostTest, PumpDeliversWhatTheHostPosted) {
    platform::PlatformHost::install({});
    std::vector<std::string> got;
    engine::HostMessages::addReceiver("AndroidCall", [&](const std::string& m, const std::string&) {
        got.push_back(m);
        return true;
    });
    // The desktop host answers a login with a LoginResult message, which is queued rather than
    // delivered inside call.
    engine::HostBridge::currentActivity()->call("login", {std::int32_t{1}}, engine::HostActivity::Result::None);
    EXPECT_TRUE(got.empty());
    platform::PlatformHost::pump();
    EXPECT_EQ(got, (std::vector<std::string>{"LoginResult"}));
}
