#pragma once
// The event system: once a frame it turns the touches of Input (from SDL or `--input`; the mouse is touch 0)
// into pointer events for the objects under them, and it keeps the selected object.
//
// For each touch: the hit list (Raycaster) gives the object under it. At the press the nearest object with
// a press handler (or, without one, a click handler) up the hierarchy receives OnPointerDown and becomes the
// touch's pressed object; the nearest one with a drag handler becomes its drag target and receives
// OnInitializePotentialDrag. Once the touch has moved `pixelDragThreshold` pixels (10) from where it was
// pressed, the press no longer counts as a click, and the drag target receives OnBeginDrag, then OnDrag for
// every movement (a pressed object that is not the drag target then hears OnPointerUp at once). At the
// release the pressed object hears OnPointerUp, then OnPointerClick if the touch is released over it and
// still counts as a click, and the drag target OnEndDrag. Enter and exit events follow the object under the
// touch and its ancestors. A handler's error is logged; the other handlers and later events carry on.
//
// Pressing an object selects the nearest selectable above it (an interactable control) or clears the
// selection; the old selection hears OnDeselect, the new one OnSelect.
//
// A canvas creates an event system when none exists, on a scene object "EventSystem" kept across scenes.
#include <map>
#include <set>
#include <memory>

#include "core/Object.h"
#include "engine/event/PointerEventData.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/scene/SceneObject.h"

namespace hearth::engine {

class EventSystem : public UIBehaviour {
public:
    static constexpr int kDefaultDragThreshold = 10;
    static constexpr double kMultiClickSeconds = 0.3;

    EventSystem();
    ~EventSystem() override;

    // The event system that is on, or null.
    static EventSystem* current();
    // The current one, else a new one (on a kept scene object "EventSystem") unless one exists switched off.
    static EventSystem* ensure();

    SceneObject* currentSelectedObject() const { return selected_.as<SceneObject>(); }
    void SetSelectedObject(SceneObject* object);
    // Whether the touch (by finger id; -1: any touch) is over a user-interface object now.
    bool IsPointerOverObject(int pointerId = -1) const;
    int pixelDragThreshold() const { return dragThreshold_; }
    void setPixelDragThreshold(int px) { dragThreshold_ = px < 0 ? 0 : px; }

    // Whether the current event system's selected object is a text input field (the script host asks this
    // to know whether typed keys belong to a text field).
    static bool selectedIsInputField();

    // Processes the frame's touches; Update does it once a frame (a second call in the same frame does
    // nothing), tests may call it between frames.
    void process();
    void processNow(); // ignores the once-a-frame rule
    // The record of a touch that was seen, or null.
    PointerEventData* pointer(int pointerId) const;

    // The nearest object at or above `o` with a live component implementing H, or null.
    template <class H> static SceneObject* handlerObject(SceneObject* o);

protected:
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void processTouch(int id, core::Vector2 position, core::Vector2 delta, bool pressed, bool released);
    void press(PointerEventData& e);
    void release(PointerEventData& e);
    void drag(PointerEventData& e);
    void enterExit(PointerEventData& e, SceneObject* newEnter);
    void deselectIfChanged(SceneObject* over);

    std::map<int, std::shared_ptr<PointerEventData>> pointers_;
    std::set<int> down_; // touches whose press was processed and whose release was not yet
    core::ObjectRef selected_;
    int dragThreshold_ = kDefaultDragThreshold;
    long processedFrame_ = -1;
    bool selecting_ = false;
};

template <class H> SceneObject* EventSystem::handlerObject(SceneObject* o) {
    for (; o; o = o->parent())
        for (const auto& c : o->components()) {
            if (c->destroyed() || !dynamic_cast<H*>(c.get())) continue;
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->isActiveAndEnabled()) continue;
            return o;
        }
    return nullptr;
}

} // namespace hearth::engine
