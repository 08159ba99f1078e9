#pragma once
// The base of the records event handlers receive: whether a handler has used the event (Use, Reset).
#include "core/Object.h"

namespace hearth::engine {

class AbstractEventData : public core::Object {
public:
    bool used = false;
    void Use() { used = true; }
    void Reset() { used = false; }
};

} // namespace hearth::engine
