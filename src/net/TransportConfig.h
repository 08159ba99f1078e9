#pragma once
// The settings of the WebSocket transport, read by the application from the build settings at start
// (fromSettings) and handed to Transport::configure. Connections take the settings in force when they open.
#include <chrono>
#include <cstddef>
#include <string>

namespace hearth::net {

struct TransportConfig {
    // A PEM file of extra certificate authorities trusted for wss, besides the system's store.
    std::string caFile;
    // The largest incoming message (after inflating); a bigger one ends the connection with an error.
    std::size_t maxMessageBytes = 4u << 20;
    // A ping this often while open.
    std::chrono::milliseconds pingInterval{1000};
    // Given up with an error when nothing (frame, pong, ping) has arrived for this long.
    std::chrono::milliseconds idleTimeout{10000};
    // Resolve, connect, TLS and the opening handshake together; also bounds the closing handshake.
    std::chrono::milliseconds handshakeTimeout{10000};

    // The build settings ws_ca_file, ws_max_message_bytes, ws_ping_interval_ms, ws_idle_timeout_ms and
    // ws_handshake_timeout_ms over the defaults (absent keys keep them). Throws core::Error naming a key whose
    // value is not a positive whole number.
    static TransportConfig fromSettings();
};

} // namespace hearth::net
