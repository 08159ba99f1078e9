/*
 * Turns each frame's touches into press, drag, release, hover and selection calls on scene
 * objects. Update leads through process to processNow, which decides whether a touch is pressed or
 * released in this pass, and processTouch then raycasts once and runs press, release, or hover and
 * drag on that finger's record. The record outlives the touch and carries the state between
 * frames, so the order in which the steps change it decides what handlers see. Since handlers can
 * destroy objects or select others, targets are mostly read back from the record rather than kept.
 */
#include "engine/event/EventSystem.h"
#include "engine/render/Camera.h"


#include <algorithm>
#include <vector>

#include "core/ClassBuilder.h"
#include "engine/ui/InputField.h"
#include "engine/platform/Input.h"
#include "engine/object/FramePhases.h"
#include "engine/object/LifeCycle.h"
#include "engine/object/LiveComponents.h"
#include "engine/event/PointerEventHandlers.h"
#include "engine/event/Raycaster.h"
#include "engine/scene/SceneManager.h"
#include "engine/object/Time.h"

namespace hearth::engine {

namespace {

// Holds every constructed system, enabled or not, whereas enabledSystems holds those between
// OnEnable and OnDisable. ensure needs both, or it would create a second system beside one that is
// switched off.
std::vector<EventSystem*>& existing() {
    static std::vector<EventSystem*> list;
    return list;
}
LiveComponents<EventSystem>& enabledSystems() {
    static LiveComponents<EventSystem> list;
    return list;
}

// Calls `f` on every live component of `o` implementing H; each call is guarded. True if any was called.
template <class H, class F> bool execute(SceneObject* o, const char* step, F&& f) {
    if (!o || o->destroyed()) return false;
    bool any = false;
    const auto components = o->components(); // handlers may add or remove components
    for (const auto& c : components) {
        auto* h = dynamic_cast<H*>(c.get());
        // A handler called earlier in this loop may have destroyed a component that the copied
        // list still holds.
        if (!h || c->destroyed()) continue;
        // Components that are not Behaviours have no enabled state to check and are called
        // regardless.
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->isActiveAndEnabled()) continue;
        any = true;
        LifeCycle::guard(step, *c, [&] { f(*h); });
    }
    return any;
}

// Calls H on the nearest object that has a live handler and returns that object. The event does
// not bubble further: ancestors with the same handler hear nothing.
template <class H, class F> SceneObject* executeHierarchy(SceneObject* o, const char* step, F&& f) {
    SceneObject* target = EventSystem::handlerObject<H>(o);
    if (target) execute<H>(target, step, f);
    return target;
}

bool isAncestorOrSelf(const SceneObject* ancestor, const SceneObject* o) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

} // namespace

EventSystem::EventSystem() { existing().push_back(this); }
EventSystem::~EventSystem() { std::erase(existing(), this); }

EventSystem* EventSystem::current() {
    // With several systems enabled, the first usable one in the list wins.
    for (EventSystem* e : enabledSystems().live())
        if (!e->destroyed() && e->isActiveAndEnabled()) return e;
    return nullptr;
}

EventSystem* EventSystem::ensure() {
    if (EventSystem* e = current()) return e;
    for (EventSystem* e : existing())
        if (!e->destroyed() && e->sceneObjectPtr()) return e; // one exists, switched off or not awake yet
    SceneObject* o = SceneObject::New("EventSystem");
    SceneManager::KeepAcrossScenes(o);
    return o->AddComponent<EventSystem>();
}

void EventSystem::OnEnable() { enabledSystems().add(this); }
void EventSystem::OnDisable() { enabledSystems().remove(this); }

void EventSystem::SetSelectedObject(SceneObject* object) {
    if (selecting_) return; // a select handler that selects again must not recurse
    SceneObject* old = currentSelectedObject();
    if (old == object) return;
    // The new selection is stored before either handler runs, so OnDeselect already sees the new
    // object as selected. Any selection made from inside these two handlers is ignored, including
    // one that clears it.
    selecting_ = true;
    selected_ = object ? core::ObjectRef(object->shared_from_this()) : core::ObjectRef();
    execute<SelectHandler>(old, "OnDeselect", [](SelectHandler& h) { h.OnDeselect(); });
    execute<SelectHandler>(object, "OnSelect", [](SelectHandler& h) { h.OnSelect(); });
    selecting_ = false;
}

bool EventSystem::IsPointerOverObject(int pointerId) const {
    // Asked afresh, so the answer does not depend on whether this system already ran in this frame.
    for (const Touch& t : Input::touches())
        if ((pointerId < 0 || t.fingerId == pointerId) && Raycaster::overUI(t.position)) return true;
    // A finger that is no longer among the input's touches is answered from its last record, which
    // keeps the final raycast after release. A negative id has no such fallback.
    if (pointerId >= 0 && !std::any_of(Input::touches().begin(), Input::touches().end(),
                                       [&](const Touch& t) { return t.fingerId == pointerId; }))
        if (PointerEventData* e = pointer(pointerId))
            return e->pointerCurrentRaycast && e->pointerCurrentRaycast->isUI && e->pointerCurrentRaycast->sceneObject();
    return false;
}

bool EventSystem::selectedIsInputField() {
    EventSystem* e = current();
    SceneObject* o = e ? e->currentSelectedObject() : nullptr;
    if (!o) return false;
    return o->GetComponent<InputField>() != nullptr; // carrying one is enough, enabled or not
}

PointerEventData* EventSystem::pointer(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : it->second.get();
}

void EventSystem::Update() {
    FramePhases::Scope part(FramePhases::UI);
    process();
}

void EventSystem::process() {
    // The frame is marked before the work starts, so a handler that calls process again returns
    // here. The initial -1 lets frame 0 through.
    if (processedFrame_ == Time::frameCount) return;
    processedFrame_ = Time::frameCount;
    processNow();
}

void EventSystem::processNow() {
    const std::vector<Touch> touches = Input::touches(); // handlers may feed input
    for (const Touch& t : touches) {
        const bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        // Read before down_ changes below, because it must tell whether the press was handled in
        // an earlier pass.
        const bool live = down_.count(t.fingerId) != 0;
        // A touch that began and ended between two frames is a press and a release in this one; one whose
        // beginning this system never saw (it started before the system existed) is left alone.
        const bool pressed = t.phase == TouchPhase::Began || (ended && !live);
        if (!pressed && !live) continue;
        if (pressed) down_.insert(t.fingerId);
        if (ended) down_.erase(t.fingerId);
        processTouch(t.fingerId, t.position, t.deltaPosition, pressed, ended);
        if (destroyed()) return;
    }
}

void EventSystem::processTouch(int id, core::Vector2 position, core::Vector2 delta, bool pressed, bool released) {
    auto& slot = pointers_[id];
    if (!slot) {
        slot = std::make_shared<PointerEventData>();
        slot->pointerId = id;
    }
    // The map slot is copied to a shared pointer, so the record survives even if the system's map
    // goes away during a handler.
    std::shared_ptr<PointerEventData> e = slot; // handlers may keep it; this pass keeps it alive
    e->position = position;
    // A press starts with no movement, whatever delta the touch reports.
    e->delta = pressed ? core::Vector2{} : delta;
    e->button = PointerEventData::InputButton::Left;
    Raycaster::Hits hits = Raycaster::RaycastAll(position);
    // With no hit an empty result is stored instead of null, so the steps below can ask for its
    // sceneObject without a check.
    e->pointerCurrentRaycast = hits.empty() ? std::make_shared<RaycastResult>() : hits.front();
    if (pressed) press(*e);
    // A releasing touch returns before drag, so movement reported together with the release sends
    // no OnDrag. Hover is ended inside release.
    if (released) {
        // The record of a finished touch stays, for IsPointerOverObject and for counting clicks.
        release(*e);
        e->delta = {};
        return;
    }
    enterExit(*e, e->pointerCurrentRaycast->sceneObject());
    drag(*e);
}

// Resets the record for a new press, then updates hover and selection before calling
// OnPointerDown. That order matters: a down handler may select its object, and clearing the old
// selection afterwards would undo it.
void EventSystem::press(PointerEventData& e) {
    e.eligibleForClick = true;
    e.delta = {};
    e.dragging = false;
    e.useDragThreshold = true;
    e.used = false;
    e.pressPosition = e.position;
    e.pointerPressRaycast = e.pointerCurrentRaycast;
    SceneObject* over = e.pointerCurrentRaycast->sceneObject();
    Camera* cam = e.pointerCurrentRaycast->camera_.as<Camera>();
    e.setPressCamera(cam);
    e.setEnterCamera(cam);
    enterExit(e, over);
    deselectIfChanged(over);

    SceneObject* pressedObject =
        executeHierarchy<PointerDownHandler>(over, "OnPointerDown", [&](PointerDownHandler& h) { h.OnPointerDown(e); });
    // An object that only handles clicks still becomes the pressed object, without having received
    // OnPointerDown.
    if (!pressedObject) pressedObject = handlerObject<PointerClickHandler>(over);
    const double now = Time::unscaledTime;
    // Counts presses in quick succession on the same object, timed from press to press. Presses at
    // 1.0, 1.2 and 1.6 s give counts of 1, 2 and 1, since the last gap of 0.4 s is over the 0.3 s
    // limit. The lastPress it compares with was set when the previous press ended.
    if (pressedObject && pressedObject == e.lastPress() && now - e.clickTime < kMultiClickSeconds) ++e.clickCount;
    else e.clickCount = 1;
    e.clickTime = now;
    e.setPointerPress(pressedObject);
    e.setRawPointerPress(over);
    // The drag target is looked up separately from the pressed object, so a button inside a
    // scrolling list can be pressed while the list is the one dragged.
    e.setPointerDrag(handlerObject<DragHandler>(over));
    if (SceneObject* d = e.pointerDrag())
        execute<InitializePotentialDragHandler>(d, "OnInitializePotentialDrag",
                                                [&](InitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
}

void EventSystem::release(PointerEventData& e) {
    SceneObject* over = e.pointerCurrentRaycast->sceneObject();
    SceneObject* pressedObject = e.pointerPress();
    if (pressedObject) {
        // The threshold also counts for a release that comes in the same frame as the last movement.
        const core::Vector2 moved = e.position - e.pressPosition;
        // Squared lengths avoid a square root, and reaching the threshold already counts: with 10
        // pixels, a move of (6, 8) gives 36 + 64 = 100, so the click is lost.
        if (moved.x * moved.x + moved.y * moved.y >= static_cast<float>(dragThreshold_ * dragThreshold_))
            e.eligibleForClick = false;
        execute<PointerUpHandler>(pressedObject, "OnPointerUp", [&](PointerUpHandler& h) { h.OnPointerUp(e); });
        // The click handler is searched again from the object under the release, so letting go
        // over a child of the pressed object still clicks it. If a child took the press with a
        // down handler alone and its parent has the click handler, the two differ and no click is
        // sent.
        if (e.eligibleForClick && pressedObject == handlerObject<PointerClickHandler>(over))
            execute<PointerClickHandler>(pressedObject, "OnPointerClick", [&](PointerClickHandler& h) { h.OnPointerClick(e); });
    }
    e.eligibleForClick = false;
    // The pressed object is already null when drag took the press away. Keeping the old value then
    // preserves the lastPress that drag stored.
    e.setLastPress(pressedObject ? pressedObject : e.lastPress());
    e.setPointerPress(nullptr);
    e.setRawPointerPress(nullptr);
    // A press that never became a drag has a target but no OnBeginDrag, so it gets no OnEndDrag
    // either.
    if (SceneObject* d = e.pointerDrag(); d && e.dragging)
        execute<EndDragHandler>(d, "OnEndDrag", [&](EndDragHandler& h) { h.OnEndDrag(e); });
    e.dragging = false;
    e.setPointerDrag(nullptr);
    enterExit(e, nullptr);
}

void EventSystem::drag(PointerEventData& e) {
    if (!e.pointerPress() && !e.pointerDrag()) return;
    const core::Vector2 moved = e.position - e.pressPosition;
    const bool pastThreshold =
        moved.x * moved.x + moved.y * moved.y >= static_cast<float>(dragThreshold_ * dragThreshold_);
    // Only a new press sets this flag again here, so moving back to the starting point does not
    // restore the click.
    if (pastThreshold) e.eligibleForClick = false;
    SceneObject* target = e.pointerDrag();
    if (!target) return;
    const bool moving = e.IsPointerMoving();
    // press sets useDragThreshold before OnInitializePotentialDrag, so a handler can clear it
    // there to have the drag begin at the first movement.
    if (moving && !e.dragging && (pastThreshold || !e.useDragThreshold)) {
        execute<BeginDragHandler>(target, "OnBeginDrag", [&](BeginDragHandler& h) { h.OnBeginDrag(e); });
        // Set after the call, so OnBeginDrag still sees dragging as false. The block below then
        // sends the first OnDrag in the same pass.
        e.dragging = true;
    }
    if (e.dragging && moving) {
        // A drag that belongs to another object takes the press away. Clearing pointerPress keeps
        // release from sending OnPointerUp a second time.
        if (SceneObject* p = e.pointerPress(); p && p != target) {
            execute<PointerUpHandler>(p, "OnPointerUp", [&](PointerUpHandler& h) { h.OnPointerUp(e); });
            e.eligibleForClick = false;
            e.setLastPress(p);
            e.setPointerPress(nullptr);
            e.setRawPointerPress(nullptr);
        }
        // Read again because the handlers above may have changed or destroyed the drag target.
        if (SceneObject* d = e.pointerDrag()) execute<DragHandler>(d, "OnDrag", [&](DragHandler& h) { h.OnDrag(e); });
    }
}

// Moves the hover from the old object to the new one, telling only the objects whose state
// changes. Going from child A to child B of the same parent P, A hears exit and B hears enter,
// while P stays hovered and hears nothing. A null newEnter ends all hovering.
void EventSystem::enterExit(PointerEventData& e, SceneObject* newEnter) {
    SceneObject* old = e.pointerEnter();
    // Two nulls are not enough to stop: hovered_ may still list ancestors of an object that is
    // gone, and they are owed their exit.
    if (old == newEnter && (newEnter || e.hovered_.empty())) return;
    if (!newEnter || !old) {
        for (SceneObject* h : e.hovered())
            execute<PointerExitHandler>(h, "OnPointerExit", [&](PointerExitHandler& x) { x.OnPointerExit(e); });
        e.hovered_.clear();
        if (!newEnter) {
            e.setPointerEnter(nullptr);
            return;
        }
    }
    // Leave the objects that are not ancestors of the new one, enter the new ones, below the common root.
    SceneObject* common = nullptr;
    // Climbs from the old object to its first ancestor that also contains the new one. If they
    // share no root, common stays null and both loops below run to the top.
    for (SceneObject* t = old; t && !common; t = t->parent())
        if (isAncestorOrSelf(t, newEnter)) common = t;
    for (SceneObject* t = old; t && t != common; t = t->parent()) {
        execute<PointerExitHandler>(t, "OnPointerExit", [&](PointerExitHandler& x) { x.OnPointerExit(e); });
        // Compares by identity rather than through a lookup of the object, so the entry is removed
        // whatever the exit handler did to it.
        std::erase_if(e.hovered_, [t](const core::ObjectRef& r) { return r.identity() == t; });
    }
    e.setPointerEnter(newEnter);
    for (SceneObject* t = newEnter; t && t != common; t = t->parent()) {
        execute<PointerEnterHandler>(t, "OnPointerEnter", [&](PointerEnterHandler& x) { x.OnPointerEnter(e); });
        e.hovered_.push_back(core::ObjectRef(t->shared_from_this()));
    }
}

void EventSystem::deselectIfChanged(SceneObject* over) {
    // Only clears: a press within the selected object keeps the selection, and selecting something
    // new is left to handlers. A press over nothing with nothing selected compares null with null
    // and changes nothing.
    if (handlerObject<SelectHandler>(over) != currentSelectedObject()) SetSelectedObject(nullptr);
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<EventSystem>(r, "EventSystem", "Engine")
        .base<UIBehaviour>()
        .constructor<>()
        .staticProperty("current", &EventSystem::current)
        .property("currentSelectedObject", &EventSystem::currentSelectedObject)
        .property("pixelDragThreshold", &EventSystem::pixelDragThreshold, &EventSystem::setPixelDragThreshold)
        .method("SetSelectedObject", +[](EventSystem& e, SceneObject* o) { e.SetSelectedObject(o); })
        .method("IsPointerOverObject", +[](EventSystem& e, std::optional<int> id) {
            // A script that leaves out the id asks about any touch.
            return e.IsPointerOverObject(id.value_or(-1));
        });
});

} // namespace hearth::engine
