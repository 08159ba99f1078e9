#pragma once
// The base of the controls (buttons, toggles, sliders, input fields, scroll bars): an interactable flag, the
// pointer and selection state, and a colour-tint transition of its target graphic (cross-faded over
// `fadeDuration`) for the states normal, highlighted (pointer over it), pressed, selected and disabled.
// A press on an interactable control selects it in the event system.
#include <functional>
#include <memory>
#include <vector>

#include "core/Math.h"
#include "core/Object.h"
#include "engine/event/PointerEventHandlers.h"
#include "engine/ui/UIBehaviour.h"

namespace hearth::engine {

class Graphic;
class UIEvent;

class Selectable : public UIBehaviour,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public SelectHandler {
public:
    enum class Transition { None = 0, ColorTint = 1 };
    enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

    bool interactable() const { return interactable_; }
    void setInteractable(bool on);
    // Interactable and on (enabled, and its object active).
    bool IsInteractable() const { return interactable_ && isActiveAndEnabled(); }
    Graphic* targetGraphic() const;
    void setTargetGraphic(Graphic* g);
    Transition transition() const { return transition_; }
    void setTransition(Transition t) { transition_ = t; }

    core::Color normalColor{1, 1, 1, 1};
    core::Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    core::Color pressedColor{0.784f, 0.784f, 0.784f, 1};
    core::Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    core::Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;

    State currentState() const;
    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }
    bool hasSelection() const { return selected_; }
    // Makes this the event system's selected object.
    void Select();

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnSelect() override;
    void OnDeselect() override;

    // Selectables that are on.
    static std::vector<Selectable*> allSelectables();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void applyState(bool instant);
    // For the controls that hold one number (slider, scroll bar). Before Awake `value` takes `given` as it is:
    // the control's limits may not be known yet. After, it takes `fitted` (the given value brought into the
    // control's range), `refresh` redraws the control, and a change is announced on `changed` when `notify`.
    void storeValue(float& value, float given, float fitted, bool notify, const std::shared_ptr<UIEvent>& changed,
                    const std::function<void()>& refresh);

private:
    bool interactable_ = true;
    core::ObjectRef targetGraphic_;
    Transition transition_ = Transition::ColorTint;
    bool pointerInside_ = false, pointerDown_ = false, selected_ = false;
};

} // namespace hearth::engine
