/*
 * Turns presses and drags into a value from 0 to 1 and shows it by moving the handle's anchors. A
 * press fixes grab_, the distance from the handle's start to the pointer, and followPointer
 * subtracts it during the drag to find the new value. Values pass through set into
 * Selectable::storeValue, which redraws the handle before listeners are told. Until the bar is
 * awake the setters only store; OnEnable then fits the value and draws it.
 */
#include "engine/ui/Scrollbar.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/ClassBuilder.h"
#include "engine/event/PointerEventData.h"
#include "engine/scene/RectTransformUtility.h"
#include "engine/scene/SceneObject.h"

namespace hearth::engine {

// Snaps to steps_ evenly spaced values, both ends included: with 5 steps, 0.3 becomes round(1.2) /
// 4 = 0.25. With 0 or 1 steps the value is only clamped, which also avoids a division by zero.
float Scrollbar::stepped(float v) const {
    v = std::clamp(v, 0.0f, 1.0f);
    if (steps_ > 1) v = std::round(v * static_cast<float>(steps_ - 1)) / static_cast<float>(steps_ - 1);
    return v;
}

float Scrollbar::value() const { return stepped(value_); }

void Scrollbar::set(float v, bool notify) {
    storeValue(value_, v, stepped(v), notify, onValueChanged_, [this] { updateVisuals(); });
}

void Scrollbar::setSize(float s) {
    size_ = std::clamp(s, 0.0f, 1.0f);
    if (awoken()) updateVisuals();
}

void Scrollbar::setNumberOfSteps(int n) {
    steps_ = std::max(0, n);
    set(value_, true);
}

void Scrollbar::setDirection(Direction d) {
    direction_ = d;
    if (awoken()) updateVisuals();
}

RectTransform* Scrollbar::handleRect() const { return handle_.as<RectTransform>(); }

void Scrollbar::setHandleRect(RectTransform* r) {
    handle_ = r ? core::ObjectRef(r->shared_from_this()) : core::ObjectRef();
    if (awoken()) updateVisuals();
}

RectTransform* Scrollbar::track() const {
    if (RectTransform* h = handleRect())
        if (auto* p = dynamic_cast<RectTransform*>(h->parent())) return p;
    return dynamic_cast<RectTransform*>(transform());
}

void Scrollbar::updateVisuals() {
    RectTransform* h = handleRect();
    if (!h) return;
    const float v = value();
    // The handle covers size_ of the track, so its start travels only the remaining 1 - size_.
    // Value 0.5 with size 0.2 spans 0.4 to 0.6.
    float lo = v * (1 - size_), hi = lo + size_;
    if (reversed()) {
        // Mirrors the span, so lo has to be taken from the old hi first: 0.2 to 0.4 becomes 0.6 to
        // 0.8.
        lo = 1 - hi;
        hi = lo + size_;
    }
    core::Vector2 aMin{0, 0}, aMax{1, 1};
    if (horizontal()) {
        aMin.x = lo;
        aMax.x = hi;
    } else {
        aMin.y = lo;
        aMax.y = hi;
    }
    h->setAnchorMin(aMin);
    h->setAnchorMax(aMax);
}

std::optional<float> Scrollbar::pointerAlong(const PointerEventData& e, float& length) const {
    RectTransform* t = track();
    if (!t) return std::nullopt;
    auto local = RectTransformUtility::ScreenPointToLocalPointInRectangle(*t, e.position, e.pressEventCamera());
    if (!local) return std::nullopt;
    const core::Rect r = t->rect();
    length = horizontal() ? r.width : r.height;
    const float from = horizontal() ? local->x - r.x : local->y - r.y;
    return reversed() ? length - from : from;
}

void Scrollbar::followPointer(const PointerEventData& e) {
    float length = 0;
    const auto at = pointerAlong(e, length);
    // The distance the handle's start can travel. On a track of 200 with size 0.2 it is 160, so a
    // pointer at 100 with grab_ 20 gives 0.5. A handle as long as the track leaves no travel, and
    // the return below avoids dividing by zero.
    const float free = length * (1 - size_);
    if (!at || free <= 0) return;
    setValue((*at - grab_) / free);
}

void Scrollbar::OnPointerDown(PointerEventData& e) {
    if (!IsInteractable()) return;
    Selectable::OnPointerDown(e);
    float length = 0;
    const auto at = pointerAlong(e, length);
    if (!at) return;
    const float handleStart = value() * length * (1 - size_);
    if (*at >= handleStart && *at <= handleStart + length * size_) {
        grab_ = *at - handleStart; // grabbing the handle keeps the pointer where it took hold of it
        return;
    }
    grab_ = length * size_ / 2; // a press beside it brings the handle's centre to the pointer
    followPointer(e);
}

void Scrollbar::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }
void Scrollbar::OnBeginDrag(PointerEventData&) {}

void Scrollbar::OnDrag(PointerEventData& e) {
    if (IsInteractable()) followPointer(e);
}

void Scrollbar::OnEnable() {
    Selectable::OnEnable();
    // Assigned directly rather than through set, so fitting the stored value fires no event.
    value_ = stepped(value_);
    updateVisuals();
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Scrollbar>(r, "Scrollbar", "Engine")
        .base<Selectable>()
        .constructor<>()
        .property("value", &Scrollbar::value, &Scrollbar::setValue)
        .property("size", &Scrollbar::size, &Scrollbar::setSize)
        .property("numberOfSteps", &Scrollbar::numberOfSteps, &Scrollbar::setNumberOfSteps)
        .property("direction", +[](Scrollbar& s) { return static_cast<int>(s.direction()); },
                  +[](Scrollbar& s, int d) { s.setDirection(static_cast<Scrollbar::Direction>(std::clamp(d, 0, 3))); })
        .property("handleRect", &Scrollbar::handleRect, &Scrollbar::setHandleRect)
        .property("onValueChanged", +[](Scrollbar& s) { return s.onValueChanged(); })
        .method("SetValueWithoutNotify", &Scrollbar::SetValueWithoutNotify);
});

} // namespace hearth::engine
