/*
 * Lays out rectangles on demand. Only the anchors, pivot, size delta, anchored position and z are
 * stored; rect, local position and the offsets are computed from them at each call, and their
 * setters write back into the stored values. A rect depends on its parent's, so a query climbs to
 * the first ancestor that is no rectangle, where the root area applies. The root area function and
 * screen size are shared by all rectangles.
 */
#include "engine/scene/RectTransform.h"

#include "core/ClassBuilder.h"
#include "engine/scene/RectValue.h"
#include "engine/scene/SceneObject.h"

namespace hearth::engine {

namespace {
core::Vector2 gScreenSize{1280, 720};
// A function-local static is constructed on first use, so it can be set during static
// initialisation of another file.
RectTransform::RootAreaFn& rootArea() {
    static RectTransform::RootAreaFn fn;
    return fn;
}
} // namespace

void RectTransform::setRootArea(RootAreaFn fn) { rootArea() = std::move(fn); }
void RectTransform::setScreenSize(core::Vector2 size) { gScreenSize = size; }
core::Vector2 RectTransform::screenSize() { return gScreenSize; }

core::Rect RectTransform::parentArea() const {
    if (const Transform* p = parent())
        if (const auto* pr = dynamic_cast<const RectTransform*>(p)) return pr->rect();
    if (const auto& fn = rootArea()) return fn(*this);
    return {0, 0, gScreenSize.x, gScreenSize.y};
}

// With a parent 800 wide, anchors at 0 and 1, a size delta of -20 and pivot 0.5, w is 780 and x is
// -390. Equal anchors leave the size delta as the size; negative results are not clamped.
core::Rect RectTransform::rect() const {
    const core::Rect area = parentArea();
    const float w = area.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x;
    const float h = area.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y;
    return {-pivot_.x * w, -pivot_.y * h, w, h};
}

core::Vector2 RectTransform::anchorReference(const core::Rect& area) const {
    const float minX = area.x + area.width * anchorMin_.x, maxX = area.x + area.width * anchorMax_.x;
    const float minY = area.y + area.height * anchorMin_.y, maxY = area.y + area.height * anchorMax_.y;
    return {minX + (maxX - minX) * pivot_.x, minY + (maxY - minY) * pivot_.y};
}

core::Vector3 RectTransform::localPosition() const {
    const core::Vector2 ref = anchorReference(parentArea());
    return {ref.x + anchoredPosition_.x, ref.y + anchoredPosition_.y, localPosition_.z};
}

// Inverse of localPosition under the current anchors and pivot; changing those later moves the
// rectangle, because the anchored position stays.
void RectTransform::setLocalPosition(core::Vector3 p) {
    const core::Vector2 ref = anchorReference(parentArea());
    anchoredPosition_ = {p.x - ref.x, p.y - ref.y};
    localPosition_.z = p.z;
}

core::Vector2 RectTransform::offsetMin() const {
    return {anchoredPosition_.x - sizeDelta_.x * pivot_.x, anchoredPosition_.y - sizeDelta_.y * pivot_.y};
}

// Moves the lower-left corner and keeps offsetMax. With position 10, size 100 and pivot 0.5 the
// offsets are -40 and 60; setting -60 gives d = -20, size 120 and position 0, so offsetMax is
// still 60.
void RectTransform::setOffsetMin(core::Vector2 v) {
    const core::Vector2 d = v - offsetMin();
    sizeDelta_ = sizeDelta_ - d;
    anchoredPosition_ = anchoredPosition_ + core::Vector2{d.x * (1 - pivot_.x), d.y * (1 - pivot_.y)};
}

core::Vector2 RectTransform::offsetMax() const {
    return {anchoredPosition_.x + sizeDelta_.x * (1 - pivot_.x), anchoredPosition_.y + sizeDelta_.y * (1 - pivot_.y)};
}

void RectTransform::setOffsetMax(core::Vector2 v) {
    const core::Vector2 d = v - offsetMax();
    sizeDelta_ = sizeDelta_ + d;
    anchoredPosition_ = anchoredPosition_ + core::Vector2{d.x * pivot_.x, d.y * pivot_.y};
}

std::array<core::Vector3, 4> RectTransform::GetWorldCorners() const {
    const core::Rect r = rect();
    const core::Matrix4 m = localToWorldMatrix();
    return {m.transformPoint({r.x, r.y, 0}), m.transformPoint({r.x, r.y + r.height, 0}),
            m.transformPoint({r.x + r.width, r.y + r.height, 0}), m.transformPoint({r.x + r.width, r.y, 0})};
}

// These names are the field keys in prefabs. Cloning copies transforms through copyTransform
// instead, so a new layout field has to be added there too.
static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<RectTransform>(r, "RectTransform", "Engine")
        .base<Transform>()
        .property("anchorMin", &RectTransform::anchorMin, &RectTransform::setAnchorMin)
        .property("anchorMax", &RectTransform::anchorMax, &RectTransform::setAnchorMax)
        .property("pivot", &RectTransform::pivot, &RectTransform::setPivot)
        .property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::setSizeDelta)
        .property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::setAnchoredPosition)
        .property("offsetMin", &RectTransform::offsetMin, &RectTransform::setOffsetMin)
        .property("offsetMax", &RectTransform::offsetMax, &RectTransform::setOffsetMax)
        .property("rect", +[](RectTransform& t) { return std::make_shared<RectValue>(t.rect()); })
        .method("GetWorldCorners", +[](RectTransform& t) {
            const auto corners = t.GetWorldCorners();
            return std::vector<core::Vector3>(corners.begin(), corners.end());
        });
});

} // namespace hearth::engine
