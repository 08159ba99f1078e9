#pragma once
// An event record with what every event may ask of the event system: the selected object. Pointer events
// (PointerEventData) build on it.
#include "engine/event/AbstractEventData.h"

namespace hearth::engine {

class SceneObject;

class BaseEventData : public AbstractEventData {
public:
    // The event system's selected object (null without an event system).
    SceneObject* selectedObject() const;
    void setSelectedObject(SceneObject* object);
};

} // namespace hearth::engine
