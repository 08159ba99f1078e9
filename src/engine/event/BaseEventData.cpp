/*
 * Passes reads and writes of an event's selected object on to the current event system, so the
 * record stores no selection of its own and a handler sees the selection as it is at that moment.
 */
#include "engine/event/BaseEventData.h"

#include "core/ClassBuilder.h"
#include "engine/event/EventSystem.h"
#include "engine/scene/SceneObject.h"

namespace hearth::engine {

SceneObject* BaseEventData::selectedObject() const {
    EventSystem* es = EventSystem::current();
    return es ? es->currentSelectedObject() : nullptr;
}

void BaseEventData::setSelectedObject(SceneObject* object) {
    // Without a current event system the assignment is dropped silently.
    if (EventSystem* es = EventSystem::current()) es->SetSelectedObject(object);
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<BaseEventData>(r, "BaseEventData", "Engine")
        .base<AbstractEventData>()
        .constructor<>()
        .property("selectedObject", &BaseEventData::selectedObject,
                  +[](BaseEventData& e, SceneObject* o) { e.setSelectedObject(o); });
});

} // namespace hearth::engine
