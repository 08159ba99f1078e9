#pragma once
// The Debug Adapter Protocol's transport: a TCP server on 127.0.0.1 (never another interface) for one editor
// at a time, messages framed by a "Content-Length: N" header and a blank line, bodies in JSON.
//
// Its own thread accepts and reads; every complete message goes into a queue that the main thread takes from
// (next()). When the editor goes away, the queue gets a "disconnect" request of its own making, so the main
// thread never waits for an editor that is gone. send() may be called from any thread.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

namespace hearth::app::debug {

class DapServer {
public:
    static constexpr std::size_t kMaxMessage = 16u << 20; // bytes of one message body

    // Listens on 127.0.0.1:port (0: a free port, see port()); throws core::Error naming the port.
    explicit DapServer(int port);
    ~DapServer();
    DapServer(const DapServer&) = delete;
    DapServer& operator=(const DapServer&) = delete;

    int port() const { return port_; }
    bool connected() const { return client_.load() >= 0; }

    // The next message from the editor, waiting at most `wait`.
    std::optional<nlohmann::json> next(std::chrono::milliseconds wait);
    // Writes one message (seq filled in). False when no editor is connected.
    bool send(nlohmann::json message);

private:
    void run();
    void serve(int client);
    void push(nlohmann::json message);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<int> client_{-1};
    std::atomic<bool> stopping_{false};
    std::mutex mutex_, sendMutex_;
    std::condition_variable ready_;
    std::deque<nlohmann::json> queue_;
    int seq_ = 1;
    std::thread thread_;
};

} // namespace hearth::app::debug
