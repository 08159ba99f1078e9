#pragma once
// A WebSocket connection object of the transport, as the game connection uses it: handlers attached and
// detached as a whole, open, send one binary message, close, and whether it is open. Every handler runs on
// the main thread, from the transport's pump; a handler detached before its event is pumped never runs.
//
// The state seen here is the main thread's: a connection becomes open when its open event is pumped, and
// stops being open when close() is asked for or its closing or error event is pumped.
#include <functional>
#include <string>

namespace hearth::net {

struct WebSocketError {
    WebSocketError() = default;
    WebSocketError(std::string m) : message(std::move(m)) {}

    std::string message;      // the failure's message (may be empty)
    bool hasResponse = false; // the upgrade request was answered with something other than 101
    int statusCode = 0;
    std::string statusMessage;
};

struct WebSocketHandlers {
    std::function<void()> onOpen;
    std::function<void(std::string)> onBinary;
    std::function<void(std::string)> onText; // the game connection never subscribes it
    std::function<void(int code, std::string reason)> onClosed;
    std::function<void(const WebSocketError&)> onError;
};

class WebSocket {
public:
    enum class State { Initial, Connecting, Open, Closing, Closed };

    virtual ~WebSocket() = default;

    void setHandlers(WebSocketHandlers handlers) { handlers_ = std::move(handlers); }
    void clearHandlers() { handlers_ = {}; }
    const WebSocketHandlers& handlers() const { return handlers_; }

    // Starts connecting; the outcome arrives as an open, closed or error event.
    virtual void open() = 0;
    // Queues one binary message; dropped when the connection is not open.
    virtual void send(std::string message) = 0;
    // Asks for the closing handshake (or stops connecting); a closed event follows.
    virtual void close() = 0;
    virtual State state() const = 0;
    bool isOpen() const { return state() == State::Open; }
    virtual const std::string& url() const = 0;

protected:
    WebSocketHandlers handlers_;
};

} // namespace hearth::net
