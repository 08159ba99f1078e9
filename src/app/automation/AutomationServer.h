#pragma once
// The automation protocol's transport: a WebSocket server on 127.0.0.1 only, on a thread of its own, for
// one client at a time (a second one waits in the listen backlog until the first leaves). Every text message
// is a request; the thread hands it to the main thread (take(), each frame) and writes the answer back when
// the main thread gives it, so requests of one client are answered in order. What a request means is
// Automation's business, not this class's.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace hearth::app {

class AutomationServer {
public:
    // The way back for one request: answer() once, from the main thread.
    class Reply {
    public:
        void answer(std::string text);
        bool answered() const;

    private:
        friend class AutomationServer;
        mutable std::mutex m_;
        std::condition_variable cv_;
        std::optional<std::string> text_;
    };
    struct Request {
        std::string text;
        std::shared_ptr<Reply> reply;
    };

    static constexpr std::size_t kMaxMessageBytes = 1 << 20;

    // Listens at once (port 0: any free port); throws core::Error naming the address when it cannot.
    explicit AutomationServer(int port);
    ~AutomationServer();
    AutomationServer(const AutomationServer&) = delete;
    AutomationServer& operator=(const AutomationServer&) = delete;

    int port() const { return port_; }
    // The requests that arrived since the last call, oldest first.
    std::vector<Request> take();

private:
    void serve();

    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex m_;
    std::deque<Request> queue_;
    int connectionFd_ = -1; // the client's socket while one is there (for the stop)
    std::thread thread_;
};

} // namespace hearth::app
