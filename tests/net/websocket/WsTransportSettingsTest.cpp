/*
 * Checks how the ws_ settings become the configuration of the WebSocket transport. Values go in as
 * text through engine::Settings, fromSettings parses them into a WsTransportConfig, and configure
 * puts that in force. Settings and configuration outlast a single test, so each test holds a
 * SettingsScope.
 */
#include <gtest/gtest.h>

#include "core/Error.h"
#include "engine/platform/Settings.h"
#include "net/websocket/WsTransport.h"

namespace hearth::net {
namespace {

struct SettingsScope {
    SettingsScope() { engine::Settings::clear(); }
    ~SettingsScope() {
        // Runs even when a test leaves early, so later tests in this process start from the
        // defaults.
        engine::Settings::clear();
        WsTransport::configure(WsTransportConfig{});
    }
};

TEST(TransportSettings, TheBuildSettingsReachTheTransport) {
    SettingsScope scope;
    engine::Settings::set("ws_ca_file", "/etc/game/ca.pem");
    engine::Settings::set("ws_max_message_bytes", "65536");
    engine::Settings::set("ws_max_queued_bytes", "1048576");
    engine::Settings::set("ws_ping_interval_ms", "500");
    engine::Settings::set("ws_idle_timeout_ms", "3000");
    engine::Settings::set("ws_handshake_timeout_ms", "2000");
    engine::Settings::set("ws_offer_deflate", "off");
    WsTransport::configure(WsTransportConfig::fromSettings());
    const WsTransportConfig c = WsTransport::config();
    EXPECT_EQ(c.caFile, "/etc/game/ca.pem");
    EXPECT_EQ(c.maxMessageBytes, 65536u);
    EXPECT_EQ(c.maxQueuedBytes, 1048576u);
    EXPECT_EQ(c.pingInterval, std::chrono::milliseconds(500));
    EXPECT_EQ(c.idleTimeout, std::chrono::milliseconds(3000));
    EXPECT_EQ(c.handshakeTimeout, std::chrono::milliseconds(2000));
    EXPECT_FALSE(c.offerDeflate);
}

TEST(TransportSettings, AbsentKeysKeepTheDefaultsAndBadOnesAreRefused) {
    SettingsScope scope;
    WsTransport::configure(WsTransportConfig::fromSettings());
    const WsTransportConfig c = WsTransport::config();
    EXPECT_EQ(c.maxMessageBytes, 4u << 20);
    EXPECT_EQ(c.maxQueuedBytes, 64u << 20);
    EXPECT_EQ(c.idleTimeout, std::chrono::seconds(10));
    EXPECT_TRUE(c.caFile.empty());
    EXPECT_TRUE(c.offerDeflate);
    // A size must be a whole number above zero. A bad value is an error and does not fall back to
    // the default as a missing key does.
    for (const char* key : {"ws_max_message_bytes", "ws_max_queued_bytes"}) {
        for (const char* bad : {"0", "-5", "1.5", "lots"}) {
            engine::Settings::set(key, bad);
            EXPECT_THROW(WsTransportConfig::fromSettings(), core::Error) << key << " " << bad;
        }
        // Cleared before the next key, since a bad value left under the first would make
        // fromSettings throw whatever the second held.
        engine::Settings::clear();
    }
}

} // namespace
} // namespace hearth::net
