/*
 * Keeps a label's colour in step with a toggle. Awake finds the toggle and subscribes to its
 * changes, Start applies the state it already has, and both paths end in colour(), which does
 * nothing without a label.
 */
#include "ui/ToggleText.h"

#include "core/ClassBuilder.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UIEvent.h"

namespace hearth::ui {

void ToggleText::Awake() {
    tog_ = core::Weak<engine::Toggle>(GetComponent<engine::Toggle>());
    engine::Toggle* toggle = tog_.get();
    if (toggle == nullptr) return;
    // The listener captures a weak reference, so a change that arrives after this component is
    // gone finds null and is ignored.
    core::Weak<ToggleText> self(this);
    listener_ = std::make_shared<core::NativeCallable>([self](const core::Values& args) {
        // An empty argument list or a first argument that is not a boolean leaves the colour as it
        // is.
        if (ToggleText* t = self.get(); t != nullptr && !args.empty() && args.front().isBool()) t->colour(args.front().asBool());
        return core::Values{};
    });
    toggle->onValueChanged()->AddListener(listener_);
}

void ToggleText::Start() {
    // The listener hears only of changes, so the state the toggle begins with is applied here.
    if (engine::Toggle* toggle = tog_.get()) colour(toggle->isOn());
}

void ToggleText::colour(bool on) {
    engine::Text* label = Text.get();
    if (label == nullptr) return;
    label->setColor(on ? OnColor : OffColor);
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<ToggleText>(r, "ToggleText")
        .base<engine::Behaviour>()
        .constructor<>()
        .property("Text", +[](ToggleText& t) { return t.Text.get(); },
                  +[](ToggleText& t, engine::Text* label) { t.Text = core::Weak<engine::Text>(label); })
        .property("OnColor", +[](ToggleText& t) { return t.OnColor; }, +[](ToggleText& t, core::Color c) { t.OnColor = c; })
        .property("OffColor", +[](ToggleText& t) { return t.OffColor; }, +[](ToggleText& t, core::Color c) { t.OffColor = c; });
});

} // namespace hearth::ui
