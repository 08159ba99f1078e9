#pragma once
// A widget event (a toggle's value change, a button's click, an input field's end of editing ...): listeners
// are callables, added by host code or by scripts (a script function crosses as a callable), and called in the
// order added with the event's values. A listener added while the event fires runs from the next firing on; one
// removed while it fires does not run after its removal.
#include <cstddef>
#include <vector>

#include "core/Value.h"

namespace hearth::engine {

class UIEvent : public core::Object {
public:
    void AddListener(core::CallableRef listener);
    // Removes every registration of this very callable.
    void RemoveListener(const core::CallableRef& listener);
    void RemoveAllListeners();
    // Calls the listeners with the values. A listener's error propagates to the caller after the listeners
    // before it ran (the engine logs it for events it fires from input).
    void Invoke(const core::Values& args = {});
    std::size_t listenerCount() const;

private:
    struct Entry {
        core::CallableRef fn;
        bool removed = false;
    };
    std::vector<Entry> listeners_;
    int firing_ = 0;
};

} // namespace hearth::engine
