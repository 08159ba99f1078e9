#include "net/websocket/BeastWebSocket.h"

#include <boost/asio/post.hpp>

#include "net/websocket/BeastLoop.h"
#include "net/websocket/BeastSession.h"

namespace hearth::net {

BeastWebSocket::BeastWebSocket(std::shared_ptr<BeastLoop> loop, std::string url, WsTransportConfig config)
    : loop_(std::move(loop)), url_(std::move(url)), config_(std::move(config)) {}

BeastWebSocket::~BeastWebSocket() {
    // Discarded while still working: stop the session without an event. The last reference to it is
    // dropped on the network thread, where its sockets live.
    if (session_) {
        session_->abort();
        boost::asio::post(loop_->io(), [s = std::move(session_)] {});
    }
}

void BeastWebSocket::open() {
    if (state_ != State::Initial) return; // a connection object opens once
    state_ = State::Connecting;
    session_ = BeastSession::start(*loop_, weak_from_this(), url_, config_);
}

void BeastWebSocket::send(std::string message) {
    if (state_ != State::Open) return;
    session_->send(std::move(message));
}

void BeastWebSocket::close() {
    if (state_ != State::Connecting && state_ != State::Open) return;
    state_ = State::Closing;
    session_->close();
}

void BeastWebSocket::deliverOpen() {
    // Closing was asked for while connecting: the closed event that follows is the only one.
    if (state_ != State::Connecting) return;
    state_ = State::Open;
    if (auto h = handlers_.onOpen) h();
}

void BeastWebSocket::deliverBinary(std::string message) {
    if (state_ != State::Open && state_ != State::Closing) return;
    if (auto h = handlers_.onBinary) h(std::move(message));
}

void BeastWebSocket::deliverText(std::string message) {
    if (state_ != State::Open && state_ != State::Closing) return;
    if (auto h = handlers_.onText) h(std::move(message));
}

void BeastWebSocket::deliverClosed(int code, std::string reason) {
    if (state_ == State::Closed) return;
    state_ = State::Closed;
    // Copied first: a handler may detach the handlers (and so destroy the function it runs in).
    if (auto h = handlers_.onClosed) h(code, std::move(reason));
}

void BeastWebSocket::deliverError(const WebSocketError& error) {
    if (state_ == State::Closed) return;
    state_ = State::Closed;
    if (auto h = handlers_.onError) h(error);
}

} // namespace hearth::net
