/*
 * Runs one WebSocket connection on the loop's network thread as a chain of asynchronous steps,
 * each completion handler starting the next: resolve, connect, TLS for secure URLs, upgrade, then
 * reading, writing and pinging side by side. Calls from the owner are posted to that thread, so
 * the flags that steer the chain need no lock. Results travel back as closures queued on the loop,
 * which reach the owner through a weak pointer. The endings of a connection meet in finish, where
 * the first outcome wins and late handlers find finished_ set.
 */
#include "net/websocket/BeastSession.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <chrono>
#include <deque>

#include "core/Error.h"
#include "net/websocket/BeastLoop.h"
#include "net/websocket/BeastWebSocket.h"
#include "net/websocket/DeflateChoice.h"
#include "net/websocket/MessageBuffer.h"
#include "net/websocket/WsUrl.h"

namespace hearth::net {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using beast::error_code;

using PlainWs = DeflateChoice::PlainWs;
using TlsWs = DeflateChoice::TlsWs;

template <class Ws> constexpr bool kSecure = std::is_same_v<Ws, TlsWs>;

struct Outgoing {
    enum Kind { Binary, Ping, Close } kind;
    std::string data;
};

// Each pending operation's handler holds a shared pointer to the session, so it lives until the
// last one has run, even after the owner lets go. finish cancels the timers and closes the socket,
// which brings those handlers back.
template <class Ws> class Session final : public BeastSession, public std::enable_shared_from_this<Session<Ws>> {
public:
    // The extra arguments go to the stream's constructor: the TLS context for a secure one.
    // buffer_ is sized from the member config_, which must be declared ahead of it, because the
    // parameter has been moved from by then.
    template <class... StreamArgs>
    Session(BeastLoop& loop, std::weak_ptr<BeastWebSocket> owner, WsUrl url, WsTransportConfig config, StreamArgs&&... args)
        : loop_(loop), owner_(std::move(owner)), url_(std::move(url)), config_(std::move(config)),
          resolver_(loop.io()), ws_(loop.io(), std::forward<StreamArgs>(args)...),
          buffer_(config_.maxMessageBytes), pingTimer_(loop.io()), deadline_(loop.io()) {
        ++loop_.live;
    }
    ~Session() override {
        if (!finished_) --loop_.live;
    }

    // One deadline spans the whole opening, from resolving to the WebSocket handshake, whatever
    // the steps' own timeouts allow. onHandshake cancels it; the test of opened_ covers a timer
    // that had already fired when the cancel came.
    void run() {
        deadline_.expires_after(config_.handshakeTimeout);
        deadline_.async_wait([self = this->shared_from_this()](error_code ec) {
            if (!ec && !self->opened_) self->failConnecting("timed out opening the connection");
        });
        resolver_.async_resolve(url_.host, url_.port, [self = this->shared_from_this()](error_code ec, tcp::resolver::results_type r) {
            self->onResolve(ec, std::move(r));
        });
    }

    void send(std::string message) override {
        asio::post(loop_.io(), [self = this->shared_from_this(), m = std::move(message)]() mutable {
            if (self->opened_ && !self->finished_ && !self->closeRequested_) self->enqueue({Outgoing::Binary, std::move(m)});
        });
    }

    // Before the opening is done there is no WebSocket to shake hands on, so the session ends at
    // once with code 1006. Once open, the close frame takes its place behind the messages already
    // queued, which go out first.
    void close() override {
        asio::post(loop_.io(), [self = this->shared_from_this()] {
            if (self->finished_ || self->closeRequested_) return;
            self->closeRequested_ = true;
            if (!self->opened_) self->finishClosed(static_cast<int>(websocket::close_code::abnormal), "closed while connecting");
            else self->enqueue({Outgoing::Close, {}});
        });
    }

    // Dropping the owner first silences later events. The empty lambda cannot be called with a
    // BeastWebSocket, and finish posts nothing for such a type.
    void abort() override {
        asio::post(loop_.io(), [self = this->shared_from_this()] {
            self->owner_.reset();
            self->finish([] {});
        });
    }

private:
    // ---- opening ----
    void onResolve(error_code ec, tcp::resolver::results_type results) {
        if (finished_) return;
        if (ec) return failConnecting("cannot resolve '" + url_.host + "': " + ec.message());
        // This stream timeout is still running during the TLS handshake, so connecting and TLS
        // share it; upgrade turns it off.
        beast::get_lowest_layer(ws_).expires_after(config_.handshakeTimeout);
        beast::get_lowest_layer(ws_).async_connect(results, [self = this->shared_from_this()](error_code ec, const tcp::endpoint&) {
            self->onConnect(ec);
        });
    }

    void onConnect(error_code ec) {
        if (finished_) return;
        if (ec) return failConnecting("cannot connect to " + url_.host + ":" + url_.port + ": " + ec.message());
        if constexpr (kSecure<Ws>) {
            SSL* ssl = ws_.next_layer().native_handle();
            // SNI names a host, never an address; the certificate must match either.
            if (!url_.hostIsIp && !SSL_set_tlsext_host_name(ssl, url_.host.c_str()))
                return failConnecting("cannot set the TLS server name");
            // The name check belongs to this connection's SSL object and must be in place before
            // the handshake, which is when the certificate is verified. Without it a valid
            // certificate for some other host would pass.
            X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
            X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
            const int ok = url_.hostIsIp ? X509_VERIFY_PARAM_set1_ip_asc(param, url_.host.c_str())
                                         : X509_VERIFY_PARAM_set1_host(param, url_.host.c_str(), url_.host.size());
            if (ok != 1) return failConnecting("cannot set the TLS host name check");
            ws_.next_layer().async_handshake(ssl::stream_base::client, [self = this->shared_from_this()](error_code ec) {
                self->onTls(ec);
            });
        } else {
            upgrade();
        }
    }

    void onTls(error_code ec) {
        if (finished_) return;
        if (ec) {
            std::string why = ec.message();
            if constexpr (kSecure<Ws>) {
                const long verify = SSL_get_verify_result(ws_.next_layer().native_handle());
                if (verify != X509_V_OK) why = std::string("certificate verify failed: ") + X509_verify_cert_error_string(verify);
            }
            return failConnecting("TLS handshake with " + url_.host + " failed: " + why);
        }
        upgrade();
    }

    void upgrade() {
        beast::get_lowest_layer(ws_).expires_never(); // the WebSocket layer keeps its own timers
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = config_.handshakeTimeout;
        timeouts.idle_timeout = websocket::stream_base::none(); // idle is watched here: server pings count
        timeouts.keep_alive_pings = false;
        ws_.set_option(timeouts);
        websocket::permessage_deflate deflate;
        deflate.client_enable = config_.offerDeflate;
        deflate.client_max_window_bits = 15;
        deflate.server_max_window_bits = 15;
        deflate.compLevel = 1; // game frames are small: the fastest level loses little and saves most of the time
        // Once agreed, each message is deflated or not by DeflateChoice (writeNext).
        ws_.set_option(deflate);
        // The same limit as the buffer's capacity. Beast refuses a message over it with
        // message_too_big, and onRead uses the same code when its own buffer is full.
        ws_.read_message_max(config_.maxMessageBytes);
        ws_.auto_fragment(false);
        ws_.binary(true);
        ws_.set_option(websocket::stream_base::decorator([](websocket::request_type& req) {
            req.set(beast::http::field::user_agent, "Hearth");
        }));
        // Pings and pongs do not complete a read, so this hook is where they count as a sign of
        // life. Beast calls it from within a read, so it depends on read keeping one pending.
        ws_.control_callback([this](websocket::frame_type, beast::string_view) { lastReceived_ = Clock::now(); });
        ws_.async_handshake(response_, url_.hostHeader(), url_.target, [self = this->shared_from_this()](error_code ec) {
            self->onHandshake(ec);
        });
    }

    void onHandshake(error_code ec) {
        if (finished_) return;
        if (ec) {
            WebSocketError e;
            e.message = "WebSocket handshake with " + url_.host + " failed: " + ec.message();
            if (ec == websocket::error::upgrade_declined) {
                e.hasResponse = true;
                e.statusCode = static_cast<int>(response_.result_int());
                e.statusMessage = std::string(response_.reason());
            }
            return finishError(std::move(e));
        }
        opened_ = true;
        deadline_.cancel();
        lastReceived_ = Clock::now();
        // Posted before the first read starts, so the open event is queued ahead of any message;
        // the owner ignores messages that reach it while still connecting.
        postToOwner([](BeastWebSocket& o) { o.deliverOpen(); });
        read();
        schedulePing();
    }

    // ---- open ----
    void read() {
        // All the room up to the message limit, every time (see MessageBuffer).
        ws_.async_read_some(buffer_.room(), [self = this->shared_from_this()](error_code ec, std::size_t n) {
            self->onRead(ec, n);
        });
    }

    // A read may end in mid-message, so bytes gather in buffer_ until Beast says the message is
    // done. With a limit of 1000, a message done at exactly 1000 bytes passes; one still
    // unfinished there is too big.
    void onRead(error_code ec, std::size_t bytes) {
        if (finished_) return;
        if (!ec) {
            buffer_.commit(bytes);
            if (!ws_.is_message_done()) {
                if (!buffer_.full()) return read();
                ec = websocket::error::message_too_big;
            }
        }
        if (ec) {
            if (ec == websocket::error::closed || closeRequested_) {
                const auto& reason = ws_.reason();
                return finishClosed(static_cast<int>(reason.code), std::string(reason.reason.c_str()));
            }
            if (ec == websocket::error::message_too_big || ec == websocket::error::buffer_overflow ||
                ec == beast::http::error::buffer_overflow)
                return finishError({"incoming message larger than the limit of " + std::to_string(config_.maxMessageBytes) +
                                    " bytes"});
            return finishError({"connection to " + url_.host + " failed: " + ec.message()});
        }
        lastReceived_ = Clock::now();
        std::string message = buffer_.take();
        // Taken before the move below leaves message with an unspecified value. The size travels
        // with the event into the loop's queue.
        const std::size_t size = message.size();
        if (ws_.got_binary())
            postToOwner([m = std::move(message)](BeastWebSocket& o) mutable { o.deliverBinary(std::move(m)); }, size);
        else
            postToOwner([m = std::move(message)](BeastWebSocket& o) mutable { o.deliverText(std::move(m)); }, size);
        // The game is behind: the next read waits until the pump has taken the queue under the bound. The
        // peer's further messages wait in the socket buffers, then in its own, and its sends slow down.
        auto resume = [weak = this->weak_from_this()] {
            if (auto self = weak.lock()) self->resumeReading();
        };
        if (loop_.holdReads(config_.maxQueuedBytes, std::move(resume))) {
            held_ = true;
            return;
        }
        read();
    }

    void resumeReading() {
        if (finished_ || !held_) return;
        held_ = false;
        lastReceived_ = Clock::now(); // the silence while held was this side's
        // A close begun meanwhile reads the rest itself.
        if (!closeRequested_) read();
    }

    void schedulePing() {
        pingTimer_.expires_after(config_.pingInterval);
        pingTimer_.async_wait([self = this->shared_from_this()](error_code ec) {
            if (!ec) self->onPingTimer();
        });
    }

    // Silence is tested at ping ticks, so giving up can come later than idleTimeout. With pings
    // every 20 s and a timeout of 30 s, a peer silent from the start passes at 20 s and is given
    // up at 40 s. A live peer's pong resets the clock between ticks.
    void onPingTimer() {
        if (finished_) return;
        // While reads are held nothing can arrive: the idle watch starts again when they resume. Pings still
        // go out, so the peer sees this side alive.
        const auto silent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastReceived_);
        if (!held_ && silent >= config_.idleTimeout)
            return finishError({"nothing received from " + url_.host + " for " + std::to_string(silent.count()) +
                                " ms: connection given up"});
        if (!closeRequested_) enqueue({Outgoing::Ping, {}});
        schedulePing();
    }

    // One write at a time: messages, pings and the close frame go out in the order queued.
    void enqueue(Outgoing out) {
        queue_.push_back(std::move(out));
        if (!writing_) writeNext();
    }

    void writeNext() {
        if (finished_ || queue_.empty()) {
            writing_ = false;
            return;
        }
        writing_ = true;
        // The entry stays at the front of the queue while it is written, because asio::buffer only
        // points into its string. A deque keeps references to its elements valid when others are
        // pushed at the back.
        Outgoing& out = queue_.front();
        auto done = [self = this->shared_from_this()](error_code ec, std::size_t = 0) { self->onWritten(ec); };
        switch (out.kind) {
        case Outgoing::Binary:
            // Set right before each write, since the flag stays on the stream for whatever is
            // written next. A message under 128 bytes, for example, turns it off.
            DeflateChoice::compressNext(ws_, DeflateChoice::worthCompressing(out.data));
            ws_.async_write(asio::buffer(out.data), done);
            break;
        case Outgoing::Ping: ws_.async_ping({}, [done](error_code ec) mutable { done(ec); }); break;
        case Outgoing::Close:
            // async_close also waits for the peer's close frame, discarding messages that come
            // before it. writing_ stays true and onWritten is not called, so no queued entry is
            // sent after the close. When the peer gave no code, 1000 is reported.
            ws_.async_close(websocket::close_code::normal, [self = this->shared_from_this()](error_code) {
                const auto& reason = self->ws_.reason();
                self->finishClosed(reason.code ? static_cast<int>(reason.code) : static_cast<int>(websocket::close_code::normal),
                                   std::string(reason.reason.c_str()));
            });
            break;
        }
    }

    void onWritten(error_code ec) {
        // finish has emptied the queue, so popping it here would be undefined.
        if (finished_) return;
        if (ec) {
            if (closeRequested_ || ec == websocket::error::closed) {
                const auto& reason = ws_.reason();
                return finishClosed(static_cast<int>(reason.code), std::string(reason.reason.c_str()));
            }
            return finishError({"sending to " + url_.host + " failed: " + ec.message()});
        }
        queue_.pop_front();
        writeNext();
    }

    // ---- the end ----
    void failConnecting(std::string why) {
        if (closeRequested_) return finishClosed(static_cast<int>(websocket::close_code::abnormal), "closed while connecting");
        finishError({std::move(why)});
    }

    // An owner that asked to close expects a closed event, so a failure after that is reported as
    // one, with code 1006 and the error text as its reason.
    void finishError(WebSocketError e) {
        if (closeRequested_) return finishClosed(static_cast<int>(websocket::close_code::abnormal), e.message);
        finish([e = std::move(e)](BeastWebSocket& o) { o.deliverError(e); });
    }

    void finishClosed(int code, std::string reason) {
        finish([code, r = std::move(reason)](BeastWebSocket& o) mutable { o.deliverClosed(code, std::move(r)); });
    }

    // finished_ is set first: cancelling the timers and closing the socket makes pending handlers
    // run with an error, and they must see it and stop. Later calls return here, which keeps a
    // session to a single final event and a single decrement of live.
    template <class Deliver> void finish(Deliver deliver) {
        if (finished_) return;
        finished_ = true;
        --loop_.live;
        queue_.clear();
        error_code ignored;
        pingTimer_.cancel();
        deadline_.cancel();
        resolver_.cancel();
        beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(ws_).socket().close(ignored);
        if constexpr (std::is_invocable_v<Deliver, BeastWebSocket&>) postToOwner(std::move(deliver));
    }

    // The owner is looked up again when the loop runs the event, because it may be destroyed while
    // the event waits. bytes is left at zero for events that carry no message.
    template <class F> void postToOwner(F f, std::size_t bytes = 0) {
        if (owner_.expired()) return;
        loop_.post(
            [owner = owner_, f = std::move(f)]() mutable {
                if (auto o = owner.lock()) f(*o);
            },
            bytes);
    }

    BeastLoop& loop_;
    std::weak_ptr<BeastWebSocket> owner_;
    WsUrl url_;
    WsTransportConfig config_;
    tcp::resolver resolver_;
    Ws ws_;
    MessageBuffer buffer_;
    websocket::response_type response_;
    asio::steady_timer pingTimer_, deadline_;
    std::deque<Outgoing> queue_;
    Clock::time_point lastReceived_ = Clock::now();
    bool opened_ = false, writing_ = false, closeRequested_ = false, finished_ = false;
    bool held_ = false; // reads wait for the main thread to take the queue under the bound

public:
    std::shared_ptr<void> keep; // what the stream refers to (the TLS context)
};

// A session that can only fail (a bad URL, a CA file that does not load): it reports the error from the
// network thread like any other outcome.
class FailedSession final : public BeastSession, public std::enable_shared_from_this<FailedSession> {
public:
    FailedSession(BeastLoop& loop, std::weak_ptr<BeastWebSocket> owner, std::string why)
        : loop_(loop), owner_(std::move(owner)), why_(std::move(why)) {}
    // The error goes through both queues because start runs inside the owner's open, before it has
    // stored the session; delivering it directly would call the handler in the middle of open.
    void run() {
        asio::post(loop_.io(), [self = shared_from_this()] {
            if (self->aborted_) return;
            self->loop_.post([owner = self->owner_, e = WebSocketError{self->why_}] {
                if (auto o = owner.lock()) o->deliverError(e);
            });
        });
    }
    void send(std::string) override {}
    void close() override {}
    void abort() override { aborted_ = true; }

private:
    BeastLoop& loop_;
    std::weak_ptr<BeastWebSocket> owner_;
    std::string why_;
    std::atomic<bool> aborted_{false};
};

} // namespace

// A URL that does not parse or a TLS context that does not load still yields a session, so the
// caller gets a usable pointer and learns of the failure through its error event.
std::shared_ptr<BeastSession> BeastSession::start(BeastLoop& loop, std::weak_ptr<BeastWebSocket> owner,
                                                  const std::string& url, const WsTransportConfig& config) {
    auto fail = [&](std::string why) {
        auto s = std::make_shared<FailedSession>(loop, owner, std::move(why));
        s->run();
        return std::shared_ptr<BeastSession>(s);
    };
    WsUrl parsed;
    try {
        parsed = WsUrl::parse(url);
    } catch (const core::Error& e) {
        return fail(e.what());
    }
    if (!parsed.secure) {
        auto s = std::make_shared<Session<PlainWs>>(loop, owner, std::move(parsed), config);
        asio::post(loop.io(), [s] { s->run(); });
        return s;
    }
    std::string error;
    std::shared_ptr<ssl::context> ctx = loop.tls(config.caFile, error);
    if (!ctx) return fail(error);
    auto s = std::make_shared<Session<TlsWs>>(loop, owner, std::move(parsed), config, *ctx);
    s->keep = ctx;
    asio::post(loop.io(), [s] { s->run(); });
    return s;
}

} // namespace hearth::net
