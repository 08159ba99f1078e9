#include "core/WorkQueue.h"

#include <exception>

namespace hearth::core {

void WorkQueue::post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
}

std::size_t WorkQueue::run(FailureReport failed) {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(queue_);
    }
    for (auto& work : batch) {
        try {
            work();
        } catch (const std::exception& e) {
            failed(e.what());
        } catch (...) {
            failed(nullptr);
        }
    }
    return batch.size();
}

std::size_t WorkQueue::size() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

} // namespace hearth::core
