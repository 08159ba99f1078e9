/*
 * Builds the transport's settings by laying the build settings over the struct's defaults. A bad
 * number throws before anything is returned, so the caller never gets a half-read configuration.
 */
#include "net/websocket/WsTransportConfig.h"

#include <string>

#include "core/Error.h"
#include "engine/platform/Settings.h"

namespace hearth::net {

WsTransportConfig WsTransportConfig::fromSettings() {
    using engine::Settings;
    WsTransportConfig c;
    c.caFile = Settings::getString("ws_ca_file", "");
    // The current default is passed as the fallback and goes through the same check. An absent
    // ws_max_message_bytes therefore yields 4194304 (4 << 20), while 0 or -1 throws with the key's
    // name.
    auto positive = [](const char* key, std::int64_t fallback) {
        const std::int64_t v = Settings::getInt(key, fallback);
        if (v <= 0) throw core::Error(std::string("setting ") + key + " must be a positive whole number");
        return v;
    };
    c.maxMessageBytes = static_cast<std::size_t>(positive("ws_max_message_bytes", static_cast<std::int64_t>(c.maxMessageBytes)));
    c.maxQueuedBytes = static_cast<std::size_t>(positive("ws_max_queued_bytes", static_cast<std::int64_t>(c.maxQueuedBytes)));
    // count() gives the default in milliseconds, the unit of the setting.
    c.pingInterval = std::chrono::milliseconds(positive("ws_ping_interval_ms", c.pingInterval.count()));
    c.idleTimeout = std::chrono::milliseconds(positive("ws_idle_timeout_ms", c.idleTimeout.count()));
    c.handshakeTimeout = std::chrono::milliseconds(positive("ws_handshake_timeout_ms", c.handshakeTimeout.count()));
    c.offerDeflate = Settings::getBool("ws_offer_deflate", c.offerDeflate);
    return c;
}

} // namespace hearth::net
