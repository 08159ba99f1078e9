/*
 * Makes sockets that never connect. open() only queues a failure on the transport's work queue,
 * and the socket's handlers hear of it when pump() runs that queue.
 */
#include "net/websocket/NullWsTransport.h"

namespace hearth::net {

namespace {

class NullWebSocket final : public WebSocket, public std::enable_shared_from_this<NullWebSocket> {
public:
    NullWebSocket(NullWsTransport& transport, std::string url) : transport_(transport), url_(std::move(url)) {}

    void open() override {
        if (state_ != State::Initial) return;
        state_ = State::Connecting;
        // Held weakly, so a socket dropped before the pump runs reports nothing.
        transport_.post([weak = weak_from_this()] {
            auto self = weak.lock();
            if (!self || self->state_ == State::Closed) return;
            // Read before the state is overwritten: a close() made while this event was waiting
            // turns the error into a closed event with code 1006.
            const bool closing = self->state_ == State::Closing;
            self->state_ = State::Closed;
            if (closing) {
                // Called through a copy, because a handler may clear handlers_ and would otherwise
                // destroy itself while running.
                if (auto h = self->handlers_.onClosed) h(1006, "closed while connecting");
            } else if (auto h = self->handlers_.onError) {
                h(WebSocketError{"no network transport in this build"});
            }
        });
    }
    void send(std::string) override {}
    void close() override {
        if (state_ == State::Connecting) state_ = State::Closing;
    }
    State state() const override { return state_; }
    const std::string& url() const override { return url_; }

private:
    NullWsTransport& transport_;
    std::string url_;
    State state_ = State::Initial;
};

} // namespace

std::shared_ptr<WebSocket> NullWsTransport::create(const std::string& url) {
    return std::make_shared<NullWebSocket>(*this, url);
}

std::size_t NullWsTransport::pump() {
    return events_.run(&WsTransport::logEventFailure);
}

} // namespace hearth::net
