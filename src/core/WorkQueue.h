#pragma once
// Work handed from any thread to one thread that runs it later: the main thread's queue of finished
// asynchronous operations, a WebSocket transport's queue of connection events. post() may be called from any
// thread; run() takes what was posted before it began, so work posted while it runs waits for the next call.
// A piece of work that throws does not drop the rest of the batch: the failure is reported and the run goes on.
// Work may carry a weight in bytes (the message it holds); the queue counts the weight still waiting, and a piece
// stops counting once it has run and its memory is gone.
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace hearth::core {

class WorkQueue {
public:
    // Told of each piece of work that threw: the exception's message, or null for one that is not a
    // std::exception.
    using FailureReport = void (*)(const char* what);

    void post(std::function<void()> work, std::size_t bytes = 0);
    // Runs the work posted so far on the calling thread; returns how many pieces ran.
    std::size_t run(FailureReport failed);
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    // The weight of the work posted and not yet run to its end.
    std::size_t bytes() const;

private:
    struct Work {
        std::function<void()> run;
        std::size_t bytes;
    };
    mutable std::mutex mutex_;
    std::vector<Work> queue_;
    std::size_t bytes_ = 0;
};

} // namespace hearth::core
