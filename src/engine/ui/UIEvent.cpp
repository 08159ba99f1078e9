/*
 * Stores listeners and calls them in order, while letting them add, remove or fire again in the
 * middle of a call. During a firing a removal only marks the entry; marked entries are erased once
 * firing_, the number of Invoke calls in progress, is back at zero, so the indexes in the loop
 * stay valid.
 */
#include "engine/ui/UIEvent.h"

#include <algorithm>

#include "core/ClassBuilder.h"

namespace hearth::engine {

void UIEvent::AddListener(core::CallableRef listener) {
    if (listener) listeners_.push_back(Entry{std::move(listener)});
}

void UIEvent::RemoveListener(const core::CallableRef& listener) {
    for (Entry& e : listeners_)
        if (e.fn == listener) e.removed = true;
    if (firing_ == 0) std::erase_if(listeners_, [](const Entry& e) { return e.removed; });
}

void UIEvent::RemoveAllListeners() {
    for (Entry& e : listeners_) e.removed = true;
    if (firing_ == 0) listeners_.clear();
}

void UIEvent::Invoke(const core::Values& args) {
    // The destructor also runs when a listener throws, so the count still goes down. When a
    // listener fires the same event again, the inner call lowers firing_ from 2 to 1 and erases
    // nothing; the outer one reaches 0 and erases.
    struct Firing {
        UIEvent& event;
        explicit Firing(UIEvent& e) : event(e) { ++event.firing_; }
        ~Firing() {
            if (--event.firing_ == 0) std::erase_if(event.listeners_, [](const Entry& e) { return e.removed; });
        }
    } firing(*this);
    // Only the listeners present when the event fired; each one's removal is checked as its turn comes.
    const std::size_t count = listeners_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (listeners_[i].removed) continue;
        core::CallableRef fn = listeners_[i].fn; // the vector may grow while it runs
        fn->call(args);
    }
}

// Entries marked during a firing are still in the vector, so they are left out of the count.
std::size_t UIEvent::listenerCount() const {
    return static_cast<std::size_t>(std::count_if(listeners_.begin(), listeners_.end(), [](const Entry& e) { return !e.removed; }));
}

namespace {
const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<UIEvent>(r, "UIEvent", "Engine")
        .constructor<>()
        .method("AddListener", &UIEvent::AddListener)
        .method("RemoveListener", &UIEvent::RemoveListener)
        .method("RemoveAllListeners", &UIEvent::RemoveAllListeners)
        .method("Invoke", +[](UIEvent& e, std::optional<core::Values> args) { e.Invoke(args ? *args : core::Values{}); })
        .property("listenerCount", &UIEvent::listenerCount);
});
} // namespace

} // namespace hearth::engine
