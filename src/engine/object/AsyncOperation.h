#pragma once
// An operation that completes over frames (bundle open, asset load, scene load). Routines wait for it with
// `co_await op`; host code may instead poll isDone() or add a completion callback.
#include <functional>
#include <memory>
#include <vector>

#include "core/Object.h"

namespace hearth::engine {

class AsyncOperation : public core::Object {
public:
    bool isDone() const { return done_; }
    float progress() const { return done_ ? 1.0f : progress_; }
    void setProgress(float p) { progress_ = p; }

    // Runs `fn` when the operation completes (at once when it already has).
    void onCompleted(std::function<void()> fn) {
        if (done_)
            fn();
        else
            callbacks_.push_back(std::move(fn));
    }

    // Marks the operation done and runs the completion callbacks, in the order they were added.
    void complete() {
        if (done_) return;
        done_ = true;
        auto callbacks = std::move(callbacks_);
        callbacks_.clear();
        for (auto& fn : callbacks) fn();
    }

private:
    bool done_ = false;
    float progress_ = 0;
    std::vector<std::function<void()>> callbacks_;
};

} // namespace hearth::engine
