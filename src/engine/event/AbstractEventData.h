#pragma once
// The bases of the records event handlers receive. AbstractEventData: whether a handler has used the event
// (Use, Reset). BaseEventData adds what every event may ask of the event system: the selected object.
#include "core/Object.h"

namespace hearth::engine {

class SceneObject;

class AbstractEventData : public core::Object {
public:
    bool used = false;
    void Use() { used = true; }
    void Reset() { used = false; }
};

class BaseEventData : public AbstractEventData {
public:
    // The event system's selected object (null without an event system).
    SceneObject* selectedObject() const;
    void setSelectedObject(SceneObject* object);
};

} // namespace hearth::engine
