/*
 * Plays recorded connection events back to the sockets the scripts make. create() numbers each
 * socket and keeps only a weak reference, so its caller decides how long it lives. pump() takes
 * the "ws" records that are due, finds the socket by "conn", and deliver() sets its state and
 * calls its handler. The socket's open(), send() and close() only report to the session and move
 * the state.
 */
#include "app/session/ReplayWsTransport.h"

#include "app/session/Session.h"
#include "engine/object/Time.h"
#include "net/crypto/Base64.h"

namespace hearth::app::session {

// The main thread's state as the real transport keeps it; the recorded events passed its checks already.
class ReplayWebSocket final : public net::WebSocket {
public:
    ReplayWebSocket(Session& session, std::string url, int id) : session_(session), url_(std::move(url)), id_(id) {}

    // Reported whatever the state; only a socket still in Initial moves on to Connecting.
    void open() override {
        session_.sent("ws.connect", {{"conn", id_}, {"url", session_.text(url_)}});
        if (state_ == State::Initial) state_ = State::Connecting;
    }
    void send(std::string message) override {
        session_.sent("ws.send", {{"conn", id_}, {"data", session_.bytes(message)}});
    }
    // Closing lasts until a recorded "ws.closed" or "ws.error" arrives. A socket in Initial or
    // Closed keeps its state.
    void close() override {
        session_.sent("ws.close", {{"conn", id_}});
        if (state_ == State::Connecting || state_ == State::Open) state_ = State::Closing;
    }
    State state() const override { return state_; }
    const std::string& url() const override { return url_; }

    void deliver(const nlohmann::json& r) {
        const std::string ch = r.at("ch").get<std::string>();
        // Copied first: a handler may detach the handlers (and so destroy the function it runs in).
        if (ch == "ws.open") {
            // Set before the handler runs, so that a handler asking state() already sees Open; the
            // closed and error branches keep the same order.
            state_ = State::Open;
            if (auto h = handlers_.onOpen) h();
        } else if (ch == "ws.binary") {
            if (auto h = handlers_.onBinary) h(net::Base64::decode(r.at("data").get<std::string>()));
        } else if (ch == "ws.text") {
            if (auto h = handlers_.onText) h(net::Base64::decode(r.at("data").get<std::string>()));
        } else if (ch == "ws.closed") {
            state_ = State::Closed;
            if (auto h = handlers_.onClosed) h(r.at("code").get<int>(), r.at("reason").get<std::string>());
        } else if (ch == "ws.error") {
            state_ = State::Closed;
            net::WebSocketError e(r.at("message").get<std::string>());
            e.hasResponse = r.at("hasResponse").get<bool>();
            e.statusCode = r.at("status").get<int>();
            e.statusMessage = r.at("statusMessage").get<std::string>();
            if (auto h = handlers_.onError) h(e);
        }
    }

private:
    Session& session_;
    std::string url_;
    int id_;
    State state_ = State::Initial;
};

std::shared_ptr<net::WebSocket> ReplayWsTransport::create(const std::string& url) {
    const int id = nextConnection_++;
    auto s = std::make_shared<ReplayWebSocket>(session_, url, id);
    connections_[id] = s;
    return s;
}

std::size_t ReplayWsTransport::pump() {
    std::size_t ran = 0;
    for (const nlohmann::json& r : session_.replayer().due("ws", engine::Time::frameCount)) {
        auto it = connections_.find(r.value("conn", 0));
        // The locked pointer keeps the socket alive through deliver(), even if its handler drops
        // the last other reference.
        std::shared_ptr<ReplayWebSocket> s = it == connections_.end() ? nullptr : it->second.lock();
        // A connection the scripts never made (or already let go) in this run: the check of their sends
        // reports the difference.
        if (!s) continue;
        try {
            s->deliver(r);
        } catch (const std::exception& e) {
            WsTransport::logEventFailure(e.what());
        } catch (...) {
            WsTransport::logEventFailure(nullptr);
        }
        // Counted even when the handler threw, since the event has been taken from the queue
        // either way.
        ++ran;
    }
    return ran;
}

// A socket that is gone leaves an expired entry in the map, which is passed over here.
std::size_t ReplayWsTransport::liveConnections() const {
    std::size_t n = 0;
    for (const auto& [id, weak] : connections_)
        if (auto s = weak.lock(); s && s->state() != net::WebSocket::State::Closed) ++n;
    return n;
}

} // namespace hearth::app::session
