#pragma once
// Work handed from any thread to one thread that runs it later: the main thread's queue of finished
// asynchronous operations, a WebSocket transport's queue of connection events. post() may be called from any
// thread; run() takes what was posted before it began, so work posted while it runs waits for the next call.
// A piece of work that throws does not drop the rest of the batch: the failure is reported and the run goes on.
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

    void post(std::function<void()> work);
    // Runs the work posted so far on the calling thread; returns how many pieces ran.
    std::size_t run(FailureReport failed);
    std::size_t size() const;
    bool empty() const { return size() == 0; }

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
};

} // namespace hearth::core
