/*
 * Moves a content rectangle within a view by dragging, by coasting and springing back, or to a
 * normalized position set by a scrollbar or a caller. bounds() brings both rectangles into the
 * view's local space; offsetFor() derives the correction at the edges from them, and
 * normalizedPosition() the scroll value. OnBeginDrag records the start that OnDrag measures from.
 * step(), run from LateUpdate, moves released content, measures the speed of a drag, refreshes the
 * bars and fires onValueChanged on a change. The prev fields serve both that comparison and the
 * speed, so they are updated after the movement.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "core/ClassBuilder.h"
#include "engine/event/PointerEventData.h"
#include "engine/scene/RectTransformUtility.h"
#include "engine/ui/Scrollbar.h"
#include "engine/scene/SceneObject.h"
#include "engine/object/Time.h"
#include "engine/asset/ValueConversions.h"

namespace hearth::engine {

namespace {
// Dampens an overshoot so that it approaches viewSize without reaching it, keeping its sign. In a
// view of 100, an overshoot of 100 shows as (1 - 1 / 1.55) * 100, about 35.5.
float rubber(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}
float& axisOf(core::Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float axisOf(const core::Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
} // namespace

RectTransform* ScrollRect::content() const { return content_.as<RectTransform>(); }
void ScrollRect::setContent(RectTransform* r) {
    content_ = r ? core::ObjectRef(r->shared_from_this()) : core::ObjectRef();
    // Changes are told from where the new content stands now.
    havePrev_ = false;
    // A step of zero time moves nothing: it refreshes the bars and, as havePrev_ is cleared,
    // records the baseline without firing the event.
    if (awoken() && r) step(0);
}
RectTransform* ScrollRect::viewport() const { return viewport_.as<RectTransform>(); }
void ScrollRect::setViewport(RectTransform* r) { viewport_ = r ? core::ObjectRef(r->shared_from_this()) : core::ObjectRef(); }

Scrollbar* ScrollRect::horizontalScrollbar() const { return bars_[0].as<Scrollbar>(); }
Scrollbar* ScrollRect::verticalScrollbar() const { return bars_[1].as<Scrollbar>(); }

void ScrollRect::link(int axis, Scrollbar* bar) {
    // The listener must leave the old bar before the reference is replaced, or that bar would go
    // on driving this view.
    if (Scrollbar* old = bars_[axis].as<Scrollbar>(); old && barListeners_[axis])
        old->onValueChanged()->RemoveListener(barListeners_[axis]);
    barListeners_[axis].reset();
    bars_[axis] = bar ? core::ObjectRef(bar->shared_from_this()) : core::ObjectRef();
    if (!bar) return;
    // The bar may outlive the view: its listener holds the view weakly.
    std::weak_ptr<core::Object> self = weak_from_this();
    barListeners_[axis] = std::make_shared<core::NativeCallable>([self, axis](const core::Values& v) {
        auto alive = self.lock();
        auto* view = static_cast<ScrollRect*>(alive.get());
        // updatingBars_ drops calls that arrive while updateBars() writes to the bars, so a
        // displayed position does not come back as a command to scroll.
        if (view && !view->destroyed() && !view->updatingBars_ && !v.empty() && v[0].isNumber())
            view->setNormalized(axis, static_cast<float>(v[0].asNumber()));
        return core::Values{};
    });
    bar->onValueChanged()->AddListener(barListeners_[axis]);
    if (awoken()) updateBars();
}

void ScrollRect::updateBars() {
    if (!bars_[0] && !bars_[1]) return;
    core::Rect c, v;
    bounds(c, v);
    const core::Vector2 n = normalizedPosition();
    updatingBars_ = true;
    if (Scrollbar* h = horizontalScrollbar()) {
        // The size is the visible share: a view 200 wide over content 800 wide gives 0.25.
        // bounds() widens smaller content to the view, which gives 1.
        h->setSize(c.width > 0 ? std::clamp(v.width / c.width, 0.0f, 1.0f) : 1.0f);
        h->SetValueWithoutNotify(n.x);
    }
    if (Scrollbar* b = verticalScrollbar()) {
        b->setSize(c.height > 0 ? std::clamp(v.height / c.height, 0.0f, 1.0f) : 1.0f);
        b->SetValueWithoutNotify(n.y);
    }
    updatingBars_ = false;
}

// Linking to nothing takes the listeners off bars that may live on after the view.
void ScrollRect::OnDestroy() {
    link(0, nullptr);
    link(1, nullptr);
}

RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport()) return v;
    return dynamic_cast<RectTransform*>(transform());
}

// The content's corners go through world space into the view's, so a rotated or scaled content is
// measured by its upright bounding box there. Without content, `c` stays empty while `v` is still
// filled in.
void ScrollRect::bounds(core::Rect& c, core::Rect& v) const {
    RectTransform* view = viewRect();
    RectTransform* ct = content();
    v = view ? view->rect() : core::Rect{};
    c = {};
    if (!view || !ct) return;
    const auto corners = ct->GetWorldCorners();
    const core::Matrix4 toView = view->worldToLocalMatrix();
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const auto& w : corners) {
        const core::Vector3 p = toView.transformPoint(w);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    c = {x0, y0, x1 - x0, y1 - y0};
    // Content smaller than the view is padded to the view's size, shared out by the pivot. Content
    // 60 high in a view of 100 with pivot.y 1 gets all 40 below it, so its top edge is what
    // aligns; with pivot.y 0 its bottom edge does.
    const core::Vector2 pivot = ct->pivot();
    if (c.width < v.width) {
        const float d = v.width - c.width;
        c.x -= d * pivot.x;
        c.width = v.width;
    }
    if (c.height < v.height) {
        const float d = v.height - c.height;
        c.y -= d * pivot.y;
        c.height = v.height;
    }
}

// Returns what must be added after a move by `delta` for the content to cover the view again. With
// a view from 0 to 100 and content from 0 to 300, a delta.x of 20 leaves a gap at the left and
// gives -20. The padding in bounds() keeps both edges of an axis from falling short at once.
core::Vector2 ScrollRect::offsetFor(core::Vector2 delta) const {
    core::Vector2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    core::Rect c, v;
    bounds(c, v);
    if (horizontal) {
        const float lo = c.x + delta.x, hi = c.x + c.width + delta.x;
        if (lo > v.x) offset.x = v.x - lo;
        else if (hi < v.x + v.width) offset.x = v.x + v.width - hi;
    }
    if (vertical) {
        const float lo = c.y + delta.y, hi = c.y + c.height + delta.y;
        if (hi < v.y + v.height) offset.y = v.y + v.height - hi;
        else if (lo > v.y) offset.y = v.y - lo;
    }
    return offset;
}

void ScrollRect::moveContentTo(core::Vector2 p) {
    RectTransform* ct = content();
    if (!ct) return;
    const core::Vector2 cur = ct->anchoredPosition();
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    if (p.x != cur.x || p.y != cur.y) ct->setAnchoredPosition(p);
}

// 0 means that the lower or left edges meet, 1 the upper or right ones. Content from -50 to 250 in
// a view from 0 to 100 gives 50 / 200 = 0.25. The result is not clamped, so an overshoot lies
// outside 0 to 1. Content that fits has nothing to divide by and gives 0 or 1.
core::Vector2 ScrollRect::normalizedPosition() const {
    core::Rect c, v;
    bounds(c, v);
    auto axis = [](float cMin, float cSize, float vMin, float vSize) {
        if (cSize <= vSize + 0.001f) return vMin > cMin + 0.001f ? 1.0f : 0.0f;
        return (vMin - cMin) / (cSize - vSize);
    };
    return {axis(c.x, c.width, v.x, v.width), axis(c.y, c.height, v.y, v.height)};
}

void ScrollRect::setNormalized(int axis, float value) {
    RectTransform* ct = content();
    // Before it wakes (a tree being copied) the content's own position is what counts.
    if (!ct || !awoken()) return;
    core::Rect c, v;
    bounds(c, v);
    const float hidden = axis == 0 ? c.width - v.width : c.height - v.height;
    const float contentMin = axis == 0 ? c.x : c.y;
    // The inverse of normalizedPosition(): for a view starting at 0 with 200 hidden, 0.25 puts the
    // content's edge at -50.
    const float target = (axis == 0 ? v.x : v.y) - value * hidden;
    core::Vector2 p = ct->anchoredPosition();
    const float shift = target - contentMin;
    // Setting the position the content already has leaves its velocity alone; a real jump ends the
    // coasting on that axis.
    if (std::fabs(shift) > 0.001f) {
        axisOf(p, axis) += shift;
        ct->setAnchoredPosition(p);
        axisOf(velocity, axis) = 0;
    }
}

void ScrollRect::setNormalizedPosition(core::Vector2 p) {
    setNormalized(0, p.x);
    setNormalized(1, p.y);
}

// This halts coasting, but a spring back from beyond an edge goes on, because step() also acts on
// a nonzero offset.
void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity = {}; }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    RectTransform* view = viewRect();
    if (!isActiveAndEnabled() || !view || !content()) return;
    auto local = RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, e.position, e.pressEventCamera());
    if (!local) return;
    // With both starting points kept, OnDrag works from the total distance, so edge corrections do
    // not add up from one event to the next.
    pointerStart_ = *local;
    contentStart_ = content()->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    RectTransform* view = viewRect();
    if (!dragging_ || !isActiveAndEnabled() || !view || !content()) return;
    auto local = RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, e.position, e.pressEventCamera());
    if (!local) return;
    core::Vector2 position = contentStart_ + (*local - pointerStart_);
    // bounds() sees the content where it stands now, so the delta is taken from there and not from
    // contentStart_.
    const core::Vector2 offset = offsetFor(position - content()->anchoredPosition());
    position = position + offset;
    // The offset has put the content exactly at the edge; elastic movement gives a damped part of
    // the overshoot back. Dragged 100 past the edge of a 100 wide view, it rests about 35.5 past
    // it.
    if (movementType == MovementType::Elastic) {
        core::Rect c, v;
        bounds(c, v);
        if (offset.x != 0) position.x -= rubber(offset.x, v.width);
        if (offset.y != 0) position.y -= rubber(offset.y, v.height);
    }
    moveContentTo(position);
}

// The velocity measured during the drag is kept, and step() coasts on with it.
void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::step(float dt) {
    RectTransform* ct = content();
    if (!ct) return;
    // Zero time skips the movement and with it the divisions by dt.
    if (dt > 0) {
        const core::Vector2 offset = offsetFor({});
        if (!dragging_ && (offset.x != 0 || offset.y != 0 || velocity.x != 0 || velocity.y != 0)) {
            core::Vector2 position = ct->anchoredPosition();
            for (int axis = 0; axis < 2; ++axis) {
                const float off = axisOf(offset, axis);
                if (movementType == MovementType::Elastic && off != 0) {
                    // A spring back towards the edge that settles in about three times the elasticity.
                    const float f = 1 - std::exp(-dt / std::max(elasticity, 0.001f));
                    // The last half unit is covered in one go, as the exponential approach would
                    // never quite arrive. With elasticity 0.1, dt 0.02 and 50 to go, f is about
                    // 0.18 and the content moves about 9.
                    const float moveBy = std::fabs(off) < 0.5f ? off : off * f;
                    axisOf(position, axis) += moveBy;
                    axisOf(velocity, axis) = moveBy / dt;
                    if (std::fabs(off - moveBy) < 0.5f) axisOf(velocity, axis) = 0;
                } else if (inertia) {
                    float& vel = axisOf(velocity, axis);
                    // decelerationRate is the share of speed left after one second, whatever the
                    // frame rate: at 0.135, a speed of 1000 falls to 135.
                    vel *= std::pow(decelerationRate, dt);
                    if (std::fabs(vel) < 1) vel = 0;
                    axisOf(position, axis) += vel * dt;
                } else {
                    axisOf(velocity, axis) = 0;
                }
            }
            if (movementType == MovementType::Clamped) position = position + offsetFor(position - ct->anchoredPosition());
            moveContentTo(position);
        }
        if (dragging_ && inertia) {
            const core::Vector2 now = ct->anchoredPosition();
            // prevPosition_ still holds the place from the previous step, so the difference is the
            // drag's speed. It is blended in to smooth jitter: a fifth at dt 0.02, the whole from
            // 0.1 upwards.
            const core::Vector2 fresh = (now - prevPosition_) * (1 / dt);
            const float k = std::min(1.0f, dt * 10);
            velocity = velocity + (fresh - velocity) * k;
        }
    }
    updateBars();
    core::Rect c, v;
    bounds(c, v);
    const core::Vector2 now = ct->anchoredPosition();
    // The rectangles are compared too, since a resize can change the normalized position while the
    // anchored one stays.
    if (!havePrev_ || now != prevPosition_ || !(c == prevContent_) || !(v == prevView_)) {
        const bool first = !havePrev_;
        // The new state is stored before the event fires, so a listener that leads back into
        // step() compares with current values.
        prevPosition_ = now;
        prevContent_ = c;
        prevView_ = v;
        havePrev_ = true;
        if (!first) {
            // This copy keeps the event alive during the call even if a listener lets go of the
            // view.
            std::shared_ptr<UIEvent> event = onValueChanged_;
            event->Invoke({core::Value(normalizedPosition())});
        }
    }
}

void ScrollRect::LateUpdate() { step(static_cast<float>(Time::unscaledDeltaTime)); }

void ScrollRect::Awake() { ensureRectTransform(*this); }

// A view enabled again starts from where its content stands, so moves made meanwhile fire no
// event.
void ScrollRect::OnEnable() { havePrev_ = false; step(0); }

void ScrollRect::OnDisable() {
    // A drag cut off here does not resume: OnDrag does nothing until another OnBeginDrag.
    dragging_ = false;
    velocity = {};
}

// movementType passes as a number and is clamped when written, so 7 is stored as 2.
static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<ScrollRect>(r, "ScrollRect", "Engine")
        .base<UIBehaviour>()
        .constructor<>()
        .property("content", &ScrollRect::content, &ScrollRect::setContent)
        .property("viewport", &ScrollRect::viewport, &ScrollRect::setViewport)
        .field("horizontal", &ScrollRect::horizontal)
        .field("vertical", &ScrollRect::vertical)
        .property("movementType", +[](ScrollRect& s) { return static_cast<int>(s.movementType); },
                  +[](ScrollRect& s, int m) { s.movementType = static_cast<ScrollRect::MovementType>(std::clamp(m, 0, 2)); })
        .field("elasticity", &ScrollRect::elasticity)
        .field("inertia", &ScrollRect::inertia)
        .field("decelerationRate", &ScrollRect::decelerationRate)
        .field("scrollSensitivity", &ScrollRect::scrollSensitivity)
        .field("velocity", &ScrollRect::velocity)
        .property("normalizedPosition", &ScrollRect::normalizedPosition, &ScrollRect::setNormalizedPosition)
        .property("horizontalNormalizedPosition", &ScrollRect::horizontalNormalizedPosition,
                  &ScrollRect::setHorizontalNormalizedPosition)
        .property("verticalNormalizedPosition", &ScrollRect::verticalNormalizedPosition,
                  &ScrollRect::setVerticalNormalizedPosition)
        .property("horizontalScrollbar", &ScrollRect::horizontalScrollbar, &ScrollRect::setHorizontalScrollbar)
        .property("verticalScrollbar", &ScrollRect::verticalScrollbar, &ScrollRect::setVerticalScrollbar)
        .property("onValueChanged", +[](ScrollRect& s) { return s.onValueChanged(); })
        .method("StopMovement", &ScrollRect::StopMovement);
});

} // namespace hearth::engine
