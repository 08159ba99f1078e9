/*
 * Routes a script's assignment to the listener component that handles the matching pointer event.
 * SetField resolves the field name to a setter, checks the value, finds or adds the object's
 * PointerEventListener and calls the setter on it; the setter then finds or adds the concrete
 * listener and stores the function there. The name and value checks come first, so a rejected
 * assignment adds no component.
 */
#include "ui/PointerEventListener.h"

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "engine/object/LifeCycle.h"
#include "engine/scene/SceneObject.h"
#include "ui/OnBeginDragFunc.h"
#include "ui/OnClickFunc.h"
#include "ui/OnDownFunc.h"
#include "ui/OnDragFunc.h"
#include "ui/OnEndDragFunc.h"
#include "ui/OnInitializeDragFunc.h"
#include "ui/OnMoveFunc.h"
#include "ui/OnUpFunc.h"

namespace hearth::ui {

// The setters differ only in the listener class they pick. An empty function is stored like any
// other, so clearing a field on an object without that listener still adds one.
void PointerEventListener::setOnClick(core::CallableRef func) { SetEventListener<OnClickFunc>(std::move(func)); }
void PointerEventListener::setOnDown(core::CallableRef func) { SetEventListener<OnDownFunc>(std::move(func)); }
void PointerEventListener::setOnUp(core::CallableRef func) { SetEventListener<OnUpFunc>(std::move(func)); }
void PointerEventListener::setOnDrag(core::CallableRef func) { SetEventListener<OnDragFunc>(std::move(func)); }
void PointerEventListener::setOnInitializeDrag(core::CallableRef func) {
    SetEventListener<OnInitializeDragFunc>(std::move(func));
}
void PointerEventListener::setOnBeginDrag(core::CallableRef func) { SetEventListener<OnBeginDragFunc>(std::move(func)); }
void PointerEventListener::setOnEndDrag(core::CallableRef func) { SetEventListener<OnEndDragFunc>(std::move(func)); }
void PointerEventListener::setOnMove(core::CallableRef func) { SetEventListener<OnMoveFunc>(std::move(func)); }

namespace {

using Setter = void (PointerEventListener::*)(core::CallableRef);

// Matches the exact, case-sensitive field name against a small table of member-function pointers,
// so a new field needs an entry here as well as its setter.
Setter setterOf(const std::string& field) {
    static const std::pair<const char*, Setter> fields[] = {
        {"onClick", &PointerEventListener::setOnClick},
        {"onDown", &PointerEventListener::setOnDown},
        {"onUp", &PointerEventListener::setOnUp},
        {"onDrag", &PointerEventListener::setOnDrag},
        {"onInitializeDrag", &PointerEventListener::setOnInitializeDrag},
        {"onBeginDrag", &PointerEventListener::setOnBeginDrag},
        {"onEndDrag", &PointerEventListener::setOnEndDrag},
        {"onMove", &PointerEventListener::setOnMove},
    };
    for (const auto& [name, setter] : fields)
        if (field == name) return setter;
    throw core::Error(field + ": no such pointer-listener field");
}

} // namespace

void PointerEventListener::SetField(engine::SceneObject& object, const std::string& field, const core::Value& value) {
    // Resolved before the value is looked at, so an unknown field is reported as such whatever was
    // assigned to it.
    const Setter setter = setterOf(field);
    // Stays empty for nil and for "onMove" set to true. Both then reach the setter, which clears
    // any earlier function but leaves a mover in place, so the object still follows the pointer.
    core::CallableRef func;
    if (value.kind() == core::ValueKind::Function) {
        func = value.asFunction();
    } else if (value.kind() == core::ValueKind::Bool && field == "onMove") {
        // False returns before the entry lookup, so switching off a mover that does not exist adds
        // nothing to the object.
        if (!value.raw<bool>()) {
            if (auto* mover = object.GetComponent<OnMoveFunc>()) engine::LifeCycle::Destroy(mover);
            return;
        }
    } else if (value.kind() != core::ValueKind::Nil) {
        throw core::Error(field + (field == "onMove" ? ": a function, nil or a boolean expected"
                                                     : ": a function or nil expected"));
    }
    // An existing entry is reused, which keeps repeated assignments from piling up components.
    auto* entry = object.GetComponent<PointerEventListener>();
    if (entry == nullptr) entry = object.AddComponent<PointerEventListener>();
    (entry->*setter)(std::move(func));
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<PointerEventListener>(r, "PointerEventListener").base<engine::Behaviour>().constructor<>();
});

} // namespace hearth::ui
