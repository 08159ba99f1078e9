/*
 * Moves the object by the world-space difference between two screen points of one drag event, then
 * runs the stored function.
 */
#include "ui/OnMoveFunc.h"

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "engine/event/PointerEventData.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"

namespace hearth::ui {

namespace {

// The root canvas is asked, not the nearest one, so an object under a nested canvas is judged by
// the outermost. No canvas at all gives false.
bool onOverlayCanvas(const engine::SceneObject& o) {
    const engine::Canvas* canvas = o.GetComponentInParent<engine::Canvas>();
    return canvas != nullptr && canvas->rootCanvas()->camera() == nullptr;
}

} // namespace

void OnMoveFunc::OnDrag(engine::PointerEventData& e) {
    // The event carries only the new position and the step: position (300, 200) with delta (10,
    // -5) means the pointer was at (290, 205). On an overlay canvas the object then shifts by (10,
    // -5, 0).
    const core::Vector3 previousScreen{e.position.x - e.delta.x, e.position.y - e.delta.y, 0};
    const core::Vector3 currentScreen{e.position.x, e.position.y, 0};
    core::Vector3 previousWorld = previousScreen, currentWorld = currentScreen;
    if (const engine::Camera* camera = e.pressEventCamera()) {
        previousWorld = camera->ScreenToWorldPoint(previousScreen);
        currentWorld = camera->ScreenToWorldPoint(currentScreen);
    } else if (!onOverlayCanvas(sceneObject())) {
        throw core::Error("OnMoveFunc: '" + sceneObject().name() +
                          "' was pressed through no camera, so the drag cannot move it");
    }
    engine::Transform* t = transform();
    t->setPosition(t->position() + (currentWorld - previousWorld));
    OnFunc(e);
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<OnMoveFunc>(r, "OnMoveFunc").base<BaseEventListener>().constructor<>();
});

} // namespace hearth::ui
