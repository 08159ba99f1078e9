#pragma once
// The network thread's side of one connection: resolve, connect, TLS with peer verification, the opening
// handshake with the per-message deflate offer, the read loop, the write queue, keep-alive pings and the
// idle watch, and the closing handshake. Each session ends with exactly one closed or error event (none when
// aborted). Its methods may be called from the main thread; they hand the work to the network thread.
#include <memory>
#include <string>

#include "net/websocket/WsTransportConfig.h"

namespace hearth::net {

class BeastLoop;
class BeastWebSocket;

class BeastSession {
public:
    virtual ~BeastSession() = default;

    static std::shared_ptr<BeastSession> start(BeastLoop& loop, std::weak_ptr<BeastWebSocket> owner,
                                               const std::string& url, const WsTransportConfig& config);

    virtual void send(std::string message) = 0;
    // The closing handshake when open; when still connecting, stops and reports closed.
    virtual void close() = 0;
    // Stops without reporting anything (the owner is gone).
    virtual void abort() = 0;
};

} // namespace hearth::net
