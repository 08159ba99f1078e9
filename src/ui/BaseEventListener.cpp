#include "ui/BaseEventListener.h"

#include "core/ClassBuilder.h"
#include "engine/event/PointerEventData.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace hearth::ui {

void BaseEventListener::OnFunc(engine::PointerEventData& eventData) {
    if (!func) return;
    // The function may destroy the object or replace this listener's function: both arguments and the
    // function itself are held for the length of the call.
    const core::CallableRef keep = func;
    const core::Value args[2] = {core::Value(transform()->shared_from_this()), core::Value(eventData.shared_from_this())};
    keep->call(args, 2);
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<BaseEventListener>(r, "BaseEventListener").base<engine::Behaviour>();
});

} // namespace hearth::ui
