#pragma once
// The settings of the WebSocket transport, read by the application from the build settings at start
// (fromSettings: ws_ca_file, ws_max_message_bytes, ws_max_queued_bytes, ws_ping_interval_ms, ws_idle_timeout_ms,
// ws_handshake_timeout_ms, ws_offer_deflate) and handed to WsTransport::configure. Connections take the settings in force when they
// open.
#include <chrono>
#include <cstddef>
#include <string>

namespace hearth::net {

struct WsTransportConfig {
    // A PEM file of extra certificate authorities trusted for wss, besides the system's store.
    std::string caFile;
    // The largest incoming message (after inflating); a bigger one ends the connection with an error.
    std::size_t maxMessageBytes = 4u << 20;
    // Received message bytes waiting for the main thread's pump, all connections together. A connection
    // whose message reaches it stops reading until the pump has taken the queue under it again (so the queue
    // holds at most this plus one message per connection); nothing is dropped and the order stays. While a
    // connection is held the idle watch pauses; pings still go out.
    std::size_t maxQueuedBytes = 64u << 20;
    // A ping this often while open.
    std::chrono::milliseconds pingInterval{1000};
    // Given up with an error when nothing (frame, pong, ping) has arrived for this long.
    std::chrono::milliseconds idleTimeout{10000};
    // Resolve, connect, TLS and the opening handshake together; also bounds the closing handshake.
    std::chrono::milliseconds handshakeTimeout{10000};
    // Offer per-message deflate in the opening handshake (ws_offer_deflate).
    bool offerDeflate = true;

    // The build settings ws_ca_file, ws_max_message_bytes, ws_ping_interval_ms, ws_idle_timeout_ms and
    // ws_handshake_timeout_ms over the defaults (absent keys keep them). Throws core::Error naming a key whose
    // value is not a positive whole number.
    static WsTransportConfig fromSettings();
};

} // namespace hearth::net
