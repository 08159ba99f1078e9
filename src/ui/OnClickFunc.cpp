/*
 * Filters clicks before handing them to the stored function through OnFunc, using the control
 * found in Awake.
 */
#include "ui/OnClickFunc.h"

#include "core/ClassBuilder.h"
#include "engine/event/PointerEventData.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Selectable.h"

namespace hearth::ui {

void OnClickFunc::Awake() { selectable = core::Weak<engine::Selectable>(GetComponent<engine::Selectable>()); }

void OnClickFunc::OnPointerClick(engine::PointerEventData& e) {
    if (e.dragging) return;
    // A null control, whether never present or destroyed since, does not block the click; a
    // present one must be both enabled and interactable.
    if (const engine::Selectable* s = selectable.get(); s && !(s->enabled() && s->interactable())) return;
    OnFunc(e);
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<OnClickFunc>(r, "OnClickFunc")
        .base<BaseEventListener>()
        .constructor<>()
        .property("selectable", +[](OnClickFunc& c) { return c.selectable.get(); });
});

} // namespace hearth::ui
