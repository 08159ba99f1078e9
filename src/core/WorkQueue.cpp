/*
 * A mutex-guarded vector that post() fills and run() empties by swapping it out, so no lock is
 * held while a piece of work executes and that work may itself call post() without deadlocking.
 */
#include "core/WorkQueue.h"

#include <exception>

namespace hearth::core {

void WorkQueue::post(std::function<void()> work, std::size_t bytes) {
    std::lock_guard lock(mutex_);
    queue_.push_back({std::move(work), bytes});
    bytes_ += bytes;
}

std::size_t WorkQueue::run(FailureReport failed) {
    std::vector<Work> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(queue_);
    }
    for (auto& work : batch) {
        try {
            work.run();
        } catch (const std::exception& e) {
            failed(e.what());
        } catch (...) {
            failed(nullptr);
        }
        if (work.bytes == 0) continue;
        // The callable and whatever it captured must be destroyed before its bytes are subtracted,
        // or bytes() would drop while that memory is still held.
        work.run = nullptr;
        std::lock_guard lock(mutex_);
        bytes_ -= work.bytes;
    }
    return batch.size();
}

std::size_t WorkQueue::bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

std::size_t WorkQueue::size() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

} // namespace hearth::core
