#pragma once
// A scroll bar: a handle of `size` (a fraction of the track) placed along the track by `value` (0..1, in
// `numberOfSteps` steps when that is above 1). Dragging the handle moves it with the pointer; a press on
// the track beside it moves the handle's centre there. Every change fires `onValueChanged` with the value
// (a float). A scroll view links its bars: they show its position and scroll it.
#include <memory>
#include <optional>

#include "core/Object.h"
#include "engine/event/PointerEventHandlers.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace hearth::engine {

class RectTransform;

class Scrollbar : public Selectable, public InitializePotentialDragHandler, public BeginDragHandler, public DragHandler {
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    float value() const;
    void setValue(float v) { set(v, true); }
    void SetValueWithoutNotify(float v) { set(v, false); }
    float size() const { return size_; }
    void setSize(float s);
    int numberOfSteps() const { return steps_; }
    void setNumberOfSteps(int n);
    Direction direction() const { return direction_; }
    void setDirection(Direction d);
    RectTransform* handleRect() const;
    void setHandleRect(RectTransform* r);
    const std::shared_ptr<UIEvent>& onValueChanged() const { return onValueChanged_; }

    void OnPointerDown(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;

protected:
    void OnEnable() override;

private:
    float stepped(float v) const;
    void set(float v, bool notify);
    void updateVisuals();
    RectTransform* track() const;
    // How far along the track (from the end where the value is 0) the pointer is; `length` gets the track's.
    std::optional<float> pointerAlong(const PointerEventData& e, float& length) const;
    // Moves the handle so that the point where it was grabbed lies under the pointer.
    void followPointer(const PointerEventData& e);
    bool horizontal() const { return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft; }
    bool reversed() const { return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom; }

    float value_ = 0, size_ = 0.2f;
    int steps_ = 0;
    Direction direction_ = Direction::LeftToRight;
    core::ObjectRef handle_;
    float grab_ = 0; // where along the handle it was grabbed, in track units from its start
    std::shared_ptr<UIEvent> onValueChanged_ = std::make_shared<UIEvent>();
};

} // namespace hearth::engine
