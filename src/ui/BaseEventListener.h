#pragma once
// The base of the pointer listeners: a behaviour holding one script function, which OnFunc calls with the
// transform of the object carrying the listener and the pointer-event record. Each listener class receives
// one kind of pointer event (its handler interface) and turns it into OnFunc; PointerEventListener puts them
// on objects. An error raised by the function propagates to the event dispatch, which logs it and goes on.
#include "core/Callable.h"
#include "engine/object/Behaviour.h"

namespace hearth::engine {
class PointerEventData;
}

namespace hearth::ui {

class BaseEventListener : public engine::Behaviour {
public:
    // May be empty: then OnFunc does nothing.
    core::CallableRef func;

    // Calls `func` with (transform, eventData); its results are dropped.
    void OnFunc(engine::PointerEventData& eventData);
};

} // namespace hearth::ui
