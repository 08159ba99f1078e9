#pragma once
// The transform of user-interface objects: a rectangle laid out inside its parent's rectangle by anchors (two
// normalised points of the parent rect), a pivot (the normalised point of this rect that sits at the object's
// position), a size delta (size beyond the anchors' span) and an anchored position (the pivot's offset from
// the anchors' reference point).
//
// A rectangle whose parent is no rectangle (the root of a canvas) is laid out in the root area: by default the
// screen, from (0, 0) at the bottom left to the screen size, in the parent's space. The user-interface layer
// replaces that with setRootArea() (a camera canvas, a scaled canvas).
#include <array>
#include <functional>

#include "core/Math.h"
#include "engine/scene/Transform.h"

namespace hearth::engine {

class RectTransform : public Transform {
public:
    using RootAreaFn = std::function<core::Rect(const RectTransform& root)>;

    core::Vector2 anchorMin() const { return anchorMin_; }
    void setAnchorMin(core::Vector2 v) { anchorMin_ = v; }
    core::Vector2 anchorMax() const { return anchorMax_; }
    void setAnchorMax(core::Vector2 v) { anchorMax_ = v; }
    core::Vector2 pivot() const { return pivot_; }
    void setPivot(core::Vector2 v) { pivot_ = v; }
    core::Vector2 sizeDelta() const { return sizeDelta_; }
    void setSizeDelta(core::Vector2 v) { sizeDelta_ = v; }
    core::Vector2 anchoredPosition() const { return anchoredPosition_; }
    void setAnchoredPosition(core::Vector2 v) { anchoredPosition_ = v; }
    // The lower-left and upper-right corners relative to the anchors (another way to say size and position).
    core::Vector2 offsetMin() const;
    void setOffsetMin(core::Vector2 v);
    core::Vector2 offsetMax() const;
    void setOffsetMax(core::Vector2 v);

    // The rectangle in local space: its origin is the pivot.
    core::Rect rect() const;
    // The area this rectangle's anchors refer to, in the parent's space: the parent's rect, or the root area.
    core::Rect parentArea() const;
    // The four corners in world space: bottom left, top left, top right, bottom right.
    std::array<core::Vector3, 4> GetWorldCorners() const;

    // The position follows the layout: the pivot's place in the parent's space.
    core::Vector3 localPosition() const override;
    void setLocalPosition(core::Vector3 p) override;

    static void setRootArea(RootAreaFn fn); // null restores the default (the screen)
    static void setScreenSize(core::Vector2 size);
    static core::Vector2 screenSize();

private:
    friend class SceneObject;
    friend class Instantiator;

    core::Vector2 anchorReference(const core::Rect& area) const;

    core::Vector2 anchorMin_{0.5f, 0.5f};
    core::Vector2 anchorMax_{0.5f, 0.5f};
    core::Vector2 pivot_{0.5f, 0.5f};
    core::Vector2 sizeDelta_{100, 100};
    core::Vector2 anchoredPosition_;
};

} // namespace hearth::engine
