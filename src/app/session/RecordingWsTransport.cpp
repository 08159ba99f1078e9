/*
 * Wraps each real web socket so that its events and the scripts' calls are written to the
 * recording. create numbers the wrapper and hooks it to the real socket; events then reach the
 * hooked handlers, which write a record before running the client's own, while open, send and
 * close note the call before passing it on. Records carry the connection number, which tells
 * parallel connections apart.
 */
#include "app/session/RecordingWsTransport.h"

#include "app/session/Session.h"

namespace hearth::app::session {

namespace {

class RecordingWebSocket final : public net::WebSocket, public std::enable_shared_from_this<RecordingWebSocket> {
public:
    RecordingWebSocket(Session& session, std::shared_ptr<net::WebSocket> inner, int id)
        : session_(session), inner_(std::move(inner)), id_(id) {}

    // The real connection's events are noted, then run by this object's handlers (those the client set).
    void hook() {
        // The wrapper owns the real socket, which holds these handlers; a shared pointer in them
        // would close a cycle and keep both alive. The lock in each handler also keeps the wrapper
        // alive while the client's code runs.
        std::weak_ptr<RecordingWebSocket> weak = weak_from_this();
        net::WebSocketHandlers h;
        h.onOpen = [weak] {
            if (auto s = weak.lock()) {
                s->note("ws.open", {});
                // Called through a copy, so the handler may replace the client's handlers while it
                // runs.
                if (auto f = s->handlers_.onOpen) f();
            }
        };
        h.onBinary = [weak](std::string m) {
            if (auto s = weak.lock()) {
                // Written before m is moved into the client's handler.
                s->session_.recorder().writeData("ws.binary", s->id_, m);
                if (auto f = s->handlers_.onBinary) f(std::move(m));
            }
        };
        h.onText = [weak](std::string m) {
            if (auto s = weak.lock()) {
                s->note("ws.text", {{"data", s->session_.bytes(m)}});
                if (auto f = s->handlers_.onText) f(std::move(m));
            }
        };
        h.onClosed = [weak](int code, std::string reason) {
            if (auto s = weak.lock()) {
                s->note("ws.closed", {{"code", code}, {"reason", s->session_.text(reason)}});
                if (auto f = s->handlers_.onClosed) f(code, std::move(reason));
            }
        };
        h.onError = [weak](const net::WebSocketError& e) {
            if (auto s = weak.lock()) {
                s->note("ws.error", {{"message", s->session_.text(e.message)},
                                     {"hasResponse", e.hasResponse},
                                     {"status", e.statusCode},
                                     {"statusMessage", s->session_.text(e.statusMessage)}});
                if (auto f = s->handlers_.onError) f(e);
            }
        };
        inner_->setHandlers(std::move(h));
    }

    void open() override {
        // Noted first, so the record comes before those of events the opening causes.
        session_.sent("ws.connect", {{"conn", id_}, {"url", session_.text(inner_->url())}});
        inner_->open();
    }
    void send(std::string message) override {
        session_.sentData("ws.send", id_, message);
        inner_->send(std::move(message));
    }
    void close() override {
        session_.sent("ws.close", {{"conn", id_}});
        inner_->close();
    }
    State state() const override { return inner_->state(); }
    const std::string& url() const override { return inner_->url(); }

private:
    void note(const char* channel, nlohmann::json fields) {
        // For "ws.open" the fields arrive as null, which this assignment turns into an object.
        fields["conn"] = id_;
        session_.recorder().write(channel, std::move(fields));
    }

    Session& session_;
    std::shared_ptr<net::WebSocket> inner_;
    int id_;
};

} // namespace

std::shared_ptr<net::WebSocket> RecordingWsTransport::create(const std::string& url) {
    auto s = std::make_shared<RecordingWebSocket>(session_, inner_->create(url), nextConnection_++);
    // Hooking has to wait until a shared_ptr owns the wrapper: in its constructor weak_from_this
    // would still be empty and events would be dropped.
    s->hook();
    return s;
}

} // namespace hearth::app::session
