#pragma once
// The per-object entry of the pointer listeners. Scripts assign a function to one of the eight fields every
// component carries ("onClick", "onDown", "onUp", "onInitializeDrag", "onBeginDrag", "onDrag", "onEndDrag",
// "onMove"); the assignment reaches the object's PointerEventListener (added on first use, kept for the
// object's life), which gets the object's listener of the matching class (added when missing, at most one
// of each) and stores the function in it, replacing any earlier one. Nil clears the function and keeps the
// listener. "onMove" also takes true (a mover without a function: the object follows the finger) and false
// (the object's mover is destroyed, if it has one).
#include <string>

#include "core/Value.h"
#include "engine/object/Behaviour.h"

namespace hearth::engine {
class SceneObject;
}

namespace hearth::ui {

class PointerEventListener : public engine::Behaviour {
public:
    void setOnClick(core::CallableRef func);
    void setOnDown(core::CallableRef func);
    void setOnUp(core::CallableRef func);
    void setOnDrag(core::CallableRef func);
    void setOnInitializeDrag(core::CallableRef func);
    void setOnBeginDrag(core::CallableRef func);
    void setOnEndDrag(core::CallableRef func);
    void setOnMove(core::CallableRef func);

    // The listener of class T on this object (added when missing) now holds `func`.
    template <class T> T* SetEventListener(core::CallableRef func);

    // A script's assignment of `value` to the pointer field `field` of a component of `object`. A value the
    // field does not take throws core::Error naming the field; nothing changes then.
    static void SetField(engine::SceneObject& object, const std::string& field, const core::Value& value);
};

template <class T> T* PointerEventListener::SetEventListener(core::CallableRef func) {
    T* listener = GetComponent<T>();
    if (listener == nullptr) listener = sceneObject().template AddComponent<T>();
    listener->func = std::move(func);
    return listener;
}

} // namespace hearth::ui
