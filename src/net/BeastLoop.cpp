#include "net/BeastLoop.h"

#include <openssl/ssl.h>

#include <chrono>
#include <exception>

#include "net/Transport.h"
#include "res/Util.h"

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

void BeastLoop::post(std::function<void()> event) { events_.post(std::move(event)); }

std::size_t BeastLoop::pump() {
    return events_.run(&Transport::logEventFailure);
}

std::size_t BeastLoop::queued() const { return events_.size(); }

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
