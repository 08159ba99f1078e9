/*
 * Carries requests from one WebSocket client to the main thread and the answers back, with
 * blocking calls on a thread of its own. serve accepts a client, queues each message with a fresh
 * Reply and sleeps until answer fills it, then writes the text and reads on. take empties the
 * queue for the main thread. m_ guards the queue and the client's descriptor, while each Reply has
 * its own mutex.
 */
#include "app/automation/AutomationServer.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>

#include "core/Error.h"
#include "core/Log.h"

namespace hearth::app {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

// io must be declared before acceptor, which is constructed from it.
struct AutomationServer::Impl {
    asio::io_context io;
    tcp::acceptor acceptor{io};
};

void AutomationServer::Reply::answer(std::string text) {
    {
        std::lock_guard lock(m_);
        // The first answer stands and later ones are dropped, so a second call cannot change text
        // that serve is about to send.
        if (text_) return;
        text_ = std::move(text);
    }
    cv_.notify_all();
}

bool AutomationServer::Reply::answered() const {
    std::lock_guard lock(m_);
    return text_.has_value();
}

AutomationServer::AutomationServer(int port) : impl_(std::make_unique<Impl>()) {
    boost::system::error_code ec;
    const tcp::endpoint at(asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port));
    impl_->acceptor.open(at.protocol(), ec);
    if (!ec) impl_->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) impl_->acceptor.bind(at, ec);
    if (!ec) impl_->acceptor.listen(4, ec);
    if (ec) throw core::Error("automation: cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + ec.message());
    // Read back from the socket, because port 0 lets the system choose. The thread starts after
    // this, once the listener is ready.
    port_ = impl_->acceptor.local_endpoint().port();
    thread_ = std::thread([this] { serve(); });
}

// stop_ is set before the shutdowns so that the woken thread sees why its call failed. Queued
// requests are answered here because serve waits on a Reply without a time limit. A request
// already handed out by take() is no longer in the queue: its holder must answer it first, or the
// join does not return.
AutomationServer::~AutomationServer() {
    stop_ = true;
    {
        // Blocking accept and read calls return once their sockets are shut down.
        std::lock_guard lock(m_);
        ::shutdown(impl_->acceptor.native_handle(), SHUT_RDWR);
        if (connectionFd_ >= 0) ::shutdown(connectionFd_, SHUT_RDWR);
        for (auto& r : queue_) r.reply->answer(R"({"ok": false, "error": "the run ended"})");
        queue_.clear();
    }
    // Joined outside the lock, since serve takes m_ on its way out.
    if (thread_.joinable()) thread_.join();
}

std::vector<AutomationServer::Request> AutomationServer::take() {
    std::lock_guard lock(m_);
    std::vector<Request> out(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
    queue_.clear();
    return out;
}

void AutomationServer::serve() {
    while (!stop_) {
        tcp::socket socket(impl_->io);
        boost::system::error_code ec;
        impl_->acceptor.accept(socket, ec);
        if (ec) {
            if (stop_) return;
            // Keeps a repeatedly failing accept from spinning the thread.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        {
            std::lock_guard lock(m_);
            // Checked under m_ so that no client slips past the stop: either the destructor finds
            // the descriptor and shuts it down, or this test sees stop_.
            if (stop_) return;
            connectionFd_ = socket.native_handle();
        }
        try {
            // A client that connects and never finishes its handshake must not keep the next one out.
            timeval handshakeLimit{10, 0}, none{0, 0};
            ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &handshakeLimit, sizeof handshakeLimit);
            beast::websocket::stream<tcp::socket> ws(std::move(socket));
            ws.read_message_max(kMaxMessageBytes);
            ws.accept();
            ::setsockopt(ws.next_layer().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &none, sizeof none);
            while (!stop_) {
                beast::flat_buffer buffer;
                ws.read(buffer);
                auto reply = std::make_shared<Reply>();
                {
                    std::lock_guard lock(m_);
                    // After the destructor has drained the queue, a request added here would get
                    // no answer and the wait below would not end.
                    if (stop_) break;
                    queue_.push_back({beast::buffers_to_string(buffer.data()), reply});
                }
                std::unique_lock lock(reply->m_);
                // The condition also covers an answer given before the wait begins.
                reply->cv_.wait(lock, [&] { return reply->text_.has_value(); });
                // Copied so that the Reply's mutex is free during the write, which may block on a
                // slow client.
                const std::string answer = *reply->text_;
                lock.unlock();
                ws.text(true);
                ws.write(asio::buffer(answer));
            }
        } catch (const boost::system::system_error& e) {
            // The client left or spoke no WebSocket: the next one may come.
            if (!stop_ && e.code() != beast::websocket::error::closed)
                core::Log::info(std::string("automation: a client connection ended: ") + e.code().message());
        }
        std::lock_guard lock(m_);
        connectionFd_ = -1;
    }
}

} // namespace hearth::app
