#pragma once
// The network thread of the real WebSocket transport: one Asio context run by one thread, the queue of events
// waiting for the main thread, and the TLS client contexts (one per CA file, made once).
//
// The queue counts the message bytes it holds. A session whose message brings them to its bound stops
// reading (holdReads) and is resumed, on the network thread, by the pump that brings them back under it: a
// peer that sends faster than the game takes its messages is held back by TCP instead of filling memory.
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

    // Network thread: queues an event for the main thread; `bytes` is the size of the message it carries.
    void post(std::function<void()> event, std::size_t bytes = 0);
    // Main thread: runs the events queued before the call; an error in one is logged and the rest run. Then
    // resumes the sessions held back whose bound the queued bytes are now under.
    std::size_t pump();
    std::size_t queued() const;
    // The message bytes queued for the main thread and not yet run.
    std::size_t queuedBytes() const;
    // Network thread: when the queued bytes have reached `limit`, keeps `resume` and returns true; the pump
    // that brings them under `limit` posts it to the network thread. False (and `resume` dropped) otherwise.
    bool holdReads(std::size_t limit, std::function<void()> resume);

    // Any thread: the verifying TLS client context for a CA file ("" = the system store only), made once,
    // or null with `error` set when the file cannot be loaded.
    std::shared_ptr<boost::asio::ssl::context> tls(const std::string& caFile, std::string& error);

    // Sessions not yet finished (still connecting, open or closing).
    std::atomic<std::size_t> live{0};

private:
    boost::asio::io_context io_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
    std::thread thread_;
    struct Held {
        std::size_t limit;
        std::function<void()> resume;
    };
    core::WorkQueue events_;
    std::mutex heldMutex_;
    std::vector<Held> held_;
    std::mutex tlsMutex_;
    std::map<std::string, std::shared_ptr<boost::asio::ssl::context>> tls_;
};

} // namespace hearth::net
