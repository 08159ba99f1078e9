#pragma once
// Work for the main thread's next frame. Asynchronous engine operations (bundle opens, asset and scene loads)
// finish here, so their completion always reaches callers during a frame and never inside the starting call.
// Any thread may post; the frame loop runs what was posted before the run began.
#include <functional>
#include <mutex>
#include <vector>

namespace hearth::engine {

class MainQueue {
public:
    static void post(std::function<void()> fn) {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(fn));
    }
    // Runs the work posted so far; work posted while running waits for the next call. Returns how many ran.
    static std::size_t runPending() {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(mutex_);
            batch.swap(queue_);
        }
        for (auto& fn : batch) fn();
        return batch.size();
    }
    static bool empty() {
        std::lock_guard lock(mutex_);
        return queue_.empty();
    }

private:
    static inline std::mutex mutex_;
    static inline std::vector<std::function<void()>> queue_;
};

} // namespace hearth::engine
