/*
 * Stores what one pointer is doing: the objects it is over, pressing and dragging, and the cameras
 * involved. These are held as object references and resolved on each read, so callers get a plain
 * pointer for immediate use. The setters wrap a pointer back into a reference, and the
 * registration exposes the record to the type registry.
 */
#include "engine/event/PointerEventData.h"

#include "core/ClassBuilder.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"

namespace hearth::engine {

namespace {
// Null becomes an empty reference, which is how the setters clear a field. Any other object must
// already be owned by a shared pointer, or shared_from_this throws.
core::ObjectRef refTo(core::Object* o) { return o ? core::ObjectRef(o->shared_from_this()) : core::ObjectRef(); }
} // namespace

// Both raycast results start out empty but not null, so a handler or script can read them before
// the first raycast is stored.
PointerEventData::PointerEventData()
    : pointerCurrentRaycast(std::make_shared<RaycastResult>()), pointerPressRaycast(std::make_shared<RaycastResult>()) {}

Camera* PointerEventData::enterEventCamera() const { return enterCamera_.as<Camera>(); }
Camera* PointerEventData::pressEventCamera() const { return pressCamera_.as<Camera>(); }

// Builds a new list on each call, leaving out references that no longer resolve, so it can be
// shorter than hovered_. Callers can loop over it while handlers change the hover state.
std::vector<SceneObject*> PointerEventData::hovered() const {
    std::vector<SceneObject*> out;
    for (const auto& h : hovered_)
        if (auto* o = h.as<SceneObject>()) out.push_back(o);
    return out;
}

void PointerEventData::setPointerEnter(SceneObject* o) { pointerEnter_ = refTo(o); }
void PointerEventData::setPointerPress(SceneObject* o) { pointerPress_ = refTo(o); }
void PointerEventData::setRawPointerPress(SceneObject* o) { rawPointerPress_ = refTo(o); }
void PointerEventData::setLastPress(SceneObject* o) { lastPress_ = refTo(o); }
void PointerEventData::setPointerDrag(SceneObject* o) { pointerDrag_ = refTo(o); }
void PointerEventData::setPressCamera(Camera* c) { pressCamera_ = refTo(c); }
void PointerEventData::setEnterCamera(Camera* c) { enterCamera_ = refTo(c); }

static const core::Registration registration([](core::TypeRegistry& r) {
    using P = PointerEventData;
    // The object and camera properties get only a getter, so through this registration they cannot
    // be assigned, while plain values such as useDragThreshold and eligibleForClick are registered
    // as fields. The button is handed out as an int.
    core::ClassBuilder<P>(r, "PointerEventData", "Engine")
        .base<BaseEventData>()
        .constructor<>()
        .field("pointerId", &P::pointerId)
        .field("position", &P::position)
        .field("delta", &P::delta)
        .field("pressPosition", &P::pressPosition)
        .field("scrollDelta", &P::scrollDelta)
        .field("clickTime", &P::clickTime)
        .field("clickCount", &P::clickCount)
        .field("dragging", &P::dragging)
        .field("useDragThreshold", &P::useDragThreshold)
        .field("eligibleForClick", &P::eligibleForClick)
        .property("button", +[](P& e) { return static_cast<int>(e.button); })
        .property("pointerCurrentRaycast", +[](P& e) { return e.pointerCurrentRaycast; })
        .property("pointerPressRaycast", +[](P& e) { return e.pointerPressRaycast; })
        .property("pointerEnter", &P::pointerEnter)
        .property("pointerPress", &P::pointerPress)
        .property("rawPointerPress", &P::rawPointerPress)
        .property("lastPress", &P::lastPress)
        .property("pointerDrag", &P::pointerDrag)
        .property("enterEventCamera", &P::enterEventCamera)
        .property("pressEventCamera", &P::pressEventCamera)
        .property("hovered", &P::hovered)
        .method("IsPointerMoving", &P::IsPointerMoving);
});

} // namespace hearth::engine
