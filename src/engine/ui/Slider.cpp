/*
 * Maps a number in a range to a position along an axis and back. Going out, updateVisuals turns
 * the value into a 0 to 1 fraction and writes it into the anchors of the fill and the handle.
 * Coming in, followPointer turns the pointer into such a fraction and passes it through
 * setNormalizedValue to set, which stores, redraws and notifies by way of Selectable::storeValue.
 * Before the slider is awake nothing is fitted or drawn; OnEnable settles what was stored.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "core/ClassBuilder.h"
#include "engine/event/PointerEventData.h"
#include "engine/scene/RectTransformUtility.h"
#include "engine/scene/SceneObject.h"

namespace hearth::engine {

// std::clamp needs its lower bound first, so the ends are ordered here and minValue may be above
// maxValue: 10 and 0 clamp to the same range as 0 and 10.
float Slider::normalise(float v) const {
    const float lo = std::min(min_, max_), hi = std::max(min_, max_);
    v = std::clamp(v, lo, hi);
    return whole_ ? std::round(v) : v;
}

void Slider::set(float v, bool notify) {
    storeValue(value_, v, normalise(v), notify, onValueChanged_, [this] { updateVisuals(); });
}

// Setting the stored value again fits it to the new limit: raising the minimum to 5 moves a value
// of 3 to 5 and fires the event. Before waking it stays as given.
void Slider::setMinValue(float v) {
    min_ = v;
    set(value_, true);
}

void Slider::setMaxValue(float v) {
    max_ = v;
    set(value_, true);
}

void Slider::setWholeNumbers(bool on) {
    whole_ = on;
    set(value_, true);
}

float Slider::normalizedValue() const {
    // An empty range has no fraction, and dividing by it would fail, so it counts as 0. A swapped
    // range works below: from 10 to 0, the value 2.5 gives -7.5 / -10 = 0.75.
    if (std::fabs(max_ - min_) < 1e-9f) return 0;
    return std::clamp((value() - min_) / (max_ - min_), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float n) {
    if (!awoken()) {
        pendingNormalized_ = n; // the range may not be known yet
        return;
    }
    setValue(min_ + (max_ - min_) * std::clamp(n, 0.0f, 1.0f));
}

void Slider::setDirection(Direction d) {
    direction_ = d;
    if (awoken()) updateVisuals();
}

RectTransform* Slider::fillRect() const { return fill_.as<RectTransform>(); }
void Slider::setFillRect(RectTransform* r) {
    fill_ = r ? core::ObjectRef(r->shared_from_this()) : core::ObjectRef();
    if (awoken()) updateVisuals();
}
RectTransform* Slider::handleRect() const { return handle_.as<RectTransform>(); }
void Slider::setHandleRect(RectTransform* r) {
    handle_ = r ? core::ObjectRef(r->shared_from_this()) : core::ObjectRef();
    if (awoken()) updateVisuals();
}

void Slider::updateVisuals() {
    const float n = normalizedValue();
    const int axis = horizontal() ? 0 : 1;
    auto setAxis = [axis](core::Vector2& v, float f) { (axis == 0 ? v.x : v.y) = f; };
    if (RectTransform* fill = fillRect()) {
        core::Vector2 lo{0, 0}, hi{1, 1};
        // The fill grows from the end where the value is lowest: at n = 0.25 it spans 0 to 0.25,
        // or 0.75 to 1 when reversed.
        if (reversed()) setAxis(lo, 1 - n);
        else setAxis(hi, n);
        fill->setAnchorMin(lo);
        fill->setAnchorMax(hi);
    }
    if (RectTransform* handle = handleRect()) {
        core::Vector2 lo{0, 0}, hi{1, 1};
        const float at = reversed() ? 1 - n : n;
        // Both anchors meet at one point along the axis, so the value moves the handle without
        // stretching it, while across the axis it spans the full 0 to 1.
        setAxis(lo, at);
        setAxis(hi, at);
        handle->setAnchorMin(lo);
        handle->setAnchorMax(hi);
    }
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // A fraction given before waking replaces value_, now that both limits are set. It is reset
    // afterwards so that a later enable does not undo changes made since.
    if (pendingNormalized_) value_ = min_ + (max_ - min_) * std::clamp(*pendingNormalized_, 0.0f, 1.0f);
    pendingNormalized_.reset();
    value_ = normalise(value_);
    updateVisuals();
}

void Slider::followPointer(const PointerEventData& e) {
    // The area the value maps onto: the handle's parent, else the fill's parent, else the slider itself.
    RectTransform* area = nullptr;
    if (RectTransform* h = handleRect()) area = dynamic_cast<RectTransform*>(h->parent());
    if (!area)
        if (RectTransform* f = fillRect()) area = dynamic_cast<RectTransform*>(f->parent());
    if (!area) area = dynamic_cast<RectTransform*>(transform());
    if (!area) return;
    auto local = RectTransformUtility::ScreenPointToLocalPointInRectangle(*area, e.position, e.pressEventCamera());
    if (!local) return;
    const core::Rect r = area->rect();
    const float along = horizontal() ? local->x - r.x - offset_.x : local->y - r.y - offset_.y;
    const float size = horizontal() ? r.width : r.height;
    if (size <= 0) return;
    // A pointer past either end holds the value at that end. At 50 along an area of 200 n is 0.25,
    // or 0.75 when reversed, which a range of 0 to 10 turns into 7.5.
    float n = std::clamp(along / size, 0.0f, 1.0f);
    if (reversed()) n = 1 - n;
    setNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& e) {
    if (!IsInteractable()) return;
    Selectable::OnPointerDown(e);
    // Cleared first, so a press beside the handle does not use the offset left by an earlier grab.
    offset_ = {};
    RectTransform* h = handleRect();
    if (h && RectTransformUtility::RectangleContainsScreenPoint(*h, e.position, e.pressEventCamera())) {
        // Pressing the handle keeps the pointer's offset from the handle's centre.
        if (auto local = RectTransformUtility::ScreenPointToLocalPointInRectangle(*h, e.position, e.pressEventCamera())) {
            const core::Rect hr = h->rect();
            offset_ = {local->x - (hr.x + hr.width / 2), local->y - (hr.y + hr.height / 2)};
        }
        // Taking hold of the handle leaves the value as it is; it changes only once a drag
        // arrives.
        return;
    }
    followPointer(e);
}

void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Slider::OnDrag(PointerEventData& e) {
    if (IsInteractable()) followPointer(e);
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Slider>(r, "Slider", "Engine")
        .base<Selectable>()
        .constructor<>()
        .property("minValue", &Slider::minValue, &Slider::setMinValue)
        .property("maxValue", &Slider::maxValue, &Slider::setMaxValue)
        .property("wholeNumbers", &Slider::wholeNumbers, &Slider::setWholeNumbers)
        .property("value", &Slider::value, &Slider::setValue)
        .property("normalizedValue", &Slider::normalizedValue, &Slider::setNormalizedValue)
        .property("direction", +[](Slider& s) { return static_cast<int>(s.direction()); },
                  +[](Slider& s, int d) { s.setDirection(static_cast<Slider::Direction>(std::clamp(d, 0, 3))); })
        .property("fillRect", &Slider::fillRect, &Slider::setFillRect)
        .property("handleRect", &Slider::handleRect, &Slider::setHandleRect)
        .property("onValueChanged", +[](Slider& s) { return s.onValueChanged(); })
        .method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify);
});

} // namespace hearth::engine
