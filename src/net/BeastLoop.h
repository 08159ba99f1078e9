#pragma once
// The network thread of the real WebSocket transport: one Asio context run by one thread, the queue of events
// waiting for the main thread, and the TLS client contexts (one per CA file, made once).
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>

#include "core/WorkQueue.h"

namespace hearth::net {

class BeastLoop {
public:
    BeastLoop();
    ~BeastLoop(); // stops the thread; work still queued is dropped
    BeastLoop(const BeastLoop&) = delete;
    BeastLoop& operator=(const BeastLoop&) = delete;

    boost::asio::io_context& io() { return io_; }

    // Network thread: queues an event for the main thread.
    void post(std::function<void()> event);
    // Main thread: runs the events queued before the call; an error in one is logged and the rest run.
    std::size_t pump();
    std::size_t queued() const;

    // Any thread: the verifying TLS client context for a CA file ("" = the system store only), made once,
    // or null with `error` set when the file cannot be loaded.
    std::shared_ptr<boost::asio::ssl::context> tls(const std::string& caFile, std::string& error);

    // Sessions not yet finished (still connecting, open or closing).
    std::atomic<std::size_t> live{0};

private:
    boost::asio::io_context io_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
    std::thread thread_;
    core::WorkQueue events_;
    std::mutex tlsMutex_;
    std::map<std::string, std::shared_ptr<boost::asio::ssl::context>> tls_;
};

} // namespace hearth::net
