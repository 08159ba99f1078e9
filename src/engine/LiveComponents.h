#pragma once
// A list of components that are on (canvases, cameras, colliders, ...), kept by the components themselves as
// they are enabled and disabled. Each entry also holds a weak reference, so a component that went away
// without being disabled (a tree dropped without life-cycle calls) is forgotten instead of reached.
#include <algorithm>
#include <memory>
#include <vector>

#include "core/Object.h"

namespace hearth::engine {

template <class T> class LiveComponents {
public:
    void add(T* c) {
        if (!c || std::any_of(entries_.begin(), entries_.end(), [c](const Entry& e) { return e.ptr == c; })) return;
        entries_.push_back({c, c->weak_from_this()});
    }
    void remove(const T* c) {
        std::erase_if(entries_, [c](const Entry& e) { return e.ptr == c; });
    }
    // The members still alive, in the order they were added.
    std::vector<T*> live() {
        std::erase_if(entries_, [](const Entry& e) { return !alive(e); });
        std::vector<T*> out;
        out.reserve(entries_.size());
        for (const Entry& e : entries_) out.push_back(e.ptr);
        return out;
    }
    bool empty() const { return entries_.empty(); }

private:
    struct Entry {
        T* ptr;
        std::weak_ptr<core::Object> weak;
    };
    // The memory is valid while the weak reference holds; only then is the destroyed flag read.
    static bool alive(const Entry& e) { return !e.weak.expired() && !e.ptr->destroyed(); }
    std::vector<Entry> entries_;
};

} // namespace hearth::engine
