#pragma once
// Work for the main thread's next frame. Asynchronous engine operations (bundle opens, asset and scene loads)
// finish here, so their completion always reaches callers during a frame and never inside the starting call.
// Any thread may post; the frame loop runs what was posted before the run began.
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/Log.h"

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
        // One failing piece of work must not drop the rest of the batch: it is logged and the run goes on.
        for (auto& fn : batch) {
            try {
                fn();
            } catch (const std::exception& e) {
                core::Log::error(std::string("main-thread work failed: ") + e.what());
            } catch (...) {
                core::Log::error("main-thread work failed: unknown exception");
            }
        }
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
