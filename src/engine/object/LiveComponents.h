#pragma once
// A list of components that are on (canvases, cameras, colliders, ...), kept by the components themselves as
// they are enabled and disabled. Entries are weak handles, so a component that went away without being
// disabled (a tree dropped without life-cycle calls) is forgotten instead of reached.
#include <algorithm>
#include <vector>

#include "core/Weak.h"

namespace hearth::engine {

template <class T> class LiveComponents {
public:
    void add(T* c) {
        if (!c || std::any_of(entries_.begin(), entries_.end(), [c](const core::Weak<T>& e) { return e.is(c); })) return;
        entries_.emplace_back(c);
    }
    void remove(const T* c) {
        std::erase_if(entries_, [c](const core::Weak<T>& e) { return e.is(c); });
    }
    // The members still alive, in the order they were added.
    std::vector<T*> live() {
        std::erase_if(entries_, [](const core::Weak<T>& e) { return e.expired(); });
        std::vector<T*> out;
        out.reserve(entries_.size());
        for (const core::Weak<T>& e : entries_) out.push_back(e.get());
        return out;
    }
    bool empty() const { return entries_.empty(); }

private:
    std::vector<core::Weak<T>> entries_;
};

} // namespace hearth::engine
