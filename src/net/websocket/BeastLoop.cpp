#include "net/websocket/BeastLoop.h"

#include <openssl/ssl.h>

#include <boost/asio/post.hpp>

#include <chrono>
#include <exception>

#include "net/websocket/WsTransport.h"
#include "res/util/Util.h"

namespace hearth::net {

BeastLoop::BeastLoop() : work_(boost::asio::make_work_guard(io_)) {
    thread_ = std::thread([this] {
        using Clock = std::chrono::steady_clock;
        // Right after some work the thread polls for a short while before it sleeps in the reactor: the
        // game's next frame to send usually follows within microseconds, and waking a sleeping thread costs
        // more than the write itself. An idle connection sleeps.
        constexpr auto kSpin = std::chrono::microseconds(100);
        auto lastWork = Clock::now();
        while (!io_.stopped()) {
            try {
                if (io_.poll() > 0) {
                    lastWork = Clock::now();
                } else if (Clock::now() - lastWork > kSpin) {
                    if (io_.run_one() > 0) lastWork = Clock::now();
                }
            } catch (const std::exception& e) {
                // A handler that throws must not end the network thread.
                res::Util::LogError(std::string("WebSocket network thread: ") + e.what());
            }
        }
    });
}

BeastLoop::~BeastLoop() {
    work_.reset();
    io_.stop();
    if (thread_.joinable()) thread_.join();
}

void BeastLoop::post(std::function<void()> event, std::size_t bytes) { events_.post(std::move(event), bytes); }

std::size_t BeastLoop::pump() {
    const std::size_t ran = events_.run(&WsTransport::logEventFailure);
    std::vector<std::function<void()>> resume;
    {
        std::lock_guard lock(heldMutex_);
        const std::size_t waiting = events_.bytes();
        for (auto it = held_.begin(); it != held_.end();) {
            if (waiting < it->limit) {
                resume.push_back(std::move(it->resume));
                it = held_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& r : resume) boost::asio::post(io_, std::move(r));
    return ran;
}

std::size_t BeastLoop::queued() const { return events_.size(); }

std::size_t BeastLoop::queuedBytes() const { return events_.bytes(); }

// Checked and recorded under the same lock pump() takes after draining, so a hold is either seen by that pump or
// finds the queue already below its limit.
bool BeastLoop::holdReads(std::size_t limit, std::function<void()> resume) {
    std::lock_guard lock(heldMutex_);
    if (events_.bytes() < limit) return false;
    held_.push_back({limit, std::move(resume)});
    return true;
}

std::shared_ptr<boost::asio::ssl::context> BeastLoop::tls(const std::string& caFile, std::string& error) {
    std::lock_guard lock(tlsMutex_);
    if (auto it = tls_.find(caFile); it != tls_.end()) return it->second;
    namespace ssl = boost::asio::ssl;
    auto ctx = std::make_shared<ssl::context>(ssl::context::tls_client);
    ctx->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                     ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
    SSL_CTX_set_min_proto_version(ctx->native_handle(), TLS1_2_VERSION);
    boost::system::error_code ec;
    ctx->set_default_verify_paths(ec); // a machine without a store still trusts the CA file
    if (!caFile.empty()) {
        ctx->load_verify_file(caFile, ec);
        if (ec) {
            error = "cannot load the CA file '" + caFile + "': " + ec.message();
            return nullptr;
        }
    }
    ctx->set_verify_mode(ssl::verify_peer);
    tls_[caFile] = ctx;
    return ctx;
}

} // namespace hearth::net
