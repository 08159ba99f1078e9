#pragma once
// Work for the main thread's next frame. Asynchronous engine operations (bundle opens, asset and scene loads)
// finish here, so their completion always reaches callers during a frame and never inside the starting call.
// Any thread may post; the frame loop runs what was posted before the run began.
#include <functional>
#include <string>

#include "core/Log.h"
#include "core/WorkQueue.h"

namespace hearth::engine {

class MainQueue {
public:
    static void post(std::function<void()> fn) { queue_.post(std::move(fn)); }
    // Runs the work posted so far; work posted while running waits for the next call. Returns how many ran.
    // One failing piece of work must not drop the rest of the batch: it is logged and the run goes on.
    static std::size_t runPending() {
        return queue_.run([](const char* what) {
            core::Log::error(what ? std::string("main-thread work failed: ") + what
                                  : std::string("main-thread work failed: unknown exception"));
        });
    }
    static bool empty() { return queue_.empty(); }

private:
    static inline core::WorkQueue queue_;
};

} // namespace hearth::engine
