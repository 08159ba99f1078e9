#pragma once
// A slider: `value` between `minValue` and `maxValue` (whole numbers only, if asked), shown by stretching
// `fillRect` and placing `handleRect` along its direction. A press on the slider jumps the value to the
// pointer (a press on the handle keeps the handle's offset) and dragging follows it, from the first movement.
// Every change fires `onValueChanged` with the new value (a float).
//
// Before the slider wakes (a tree being built or copied) values are stored as given, so fields may arrive in
// any order; the value is brought into range when it wakes, silently.
#include <memory>
#include <optional>

#include "core/Object.h"
#include "engine/event/PointerEventHandlers.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace hearth::engine {

class RectTransform;

class Slider : public Selectable, public InitializePotentialDragHandler, public DragHandler {
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    float value() const { return normalise(value_); }
    void setValue(float v) { set(v, true); }
    void SetValueWithoutNotify(float v) { set(v, false); }
    float minValue() const { return min_; }
    void setMinValue(float v);
    float maxValue() const { return max_; }
    void setMaxValue(float v);
    bool wholeNumbers() const { return whole_; }
    void setWholeNumbers(bool on);
    float normalizedValue() const;
    void setNormalizedValue(float n);
    Direction direction() const { return direction_; }
    void setDirection(Direction d);
    RectTransform* fillRect() const;
    void setFillRect(RectTransform* r);
    RectTransform* handleRect() const;
    void setHandleRect(RectTransform* r);
    const std::shared_ptr<UIEvent>& onValueChanged() const { return onValueChanged_; }

    void OnPointerDown(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;

protected:
    void OnEnable() override;

private:
    float normalise(float v) const;
    void set(float v, bool notify);
    void updateVisuals();
    void followPointer(const PointerEventData& e);
    bool horizontal() const { return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft; }
    bool reversed() const { return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom; }

    float min_ = 0, max_ = 1, value_ = 0;
    bool whole_ = false;
    Direction direction_ = Direction::LeftToRight;
    core::ObjectRef fill_, handle_;
    core::Vector2 offset_;
    std::optional<float> pendingNormalized_;
    std::shared_ptr<UIEvent> onValueChanged_ = std::make_shared<UIEvent>();
};

} // namespace hearth::engine
