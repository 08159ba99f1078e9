#pragma once
// Where a scene object is: its place in the hierarchy (parent, ordered children) and its local position,
// rotation (a quaternion) and scale relative to the parent. Every scene object has exactly one transform (a
// RectTransform replaces it when added). The hierarchy itself is kept by the scene objects; a transform is
// its spatial face and the way scripts walk it.
#include <string_view>

#include "core/Math.h"
#include "engine/object/Component.h"

namespace hearth::engine {

class Transform : public Component {
public:
    Transform* parent() const;
    // Moves the object under `parent` (null: to the root of its scene). With keepWorld the object stays where
    // it is in the world (its local values change); without, its local values stay. Fails for a parent that
    // is the object itself or one of its descendants.
    void SetParent(Transform* parent, bool keepWorld = true);
    Transform* root() const;
    int childCount() const;
    // The child at `index`, from 0; fails when out of range.
    Transform* GetChild(int index) const;
    // A descendant by path: "a/b" is the child "b" of the direct child "a" (first match by name at each
    // step, inactive ones included), or null.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* ancestor) const; // true for itself, as game developers expect
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index); // clamped to the sibling range
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    virtual core::Vector3 localPosition() const { return localPosition_; }
    virtual void setLocalPosition(core::Vector3 p) { localPosition_ = p; }
    core::Quaternion localRotation() const { return localRotation_; }
    void setLocalRotation(core::Quaternion q);
    core::Vector3 localScale() const { return localScale_; }
    void setLocalScale(core::Vector3 s) { localScale_ = s; }
    core::Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(core::Vector3 degrees) { localRotation_ = core::Quaternion::euler(degrees); }

    core::Matrix4 localMatrix() const;
    core::Matrix4 localToWorldMatrix() const;
    core::Matrix4 worldToLocalMatrix() const { return localToWorldMatrix().inverseAffine(); }
    core::Vector3 position() const;
    void setPosition(core::Vector3 world);
    core::Quaternion rotation() const;
    void setRotation(core::Quaternion world);
    core::Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(core::Vector3 degrees) { setRotation(core::Quaternion::euler(degrees)); }
    // The world scale as the product of the local scales up the hierarchy (exact without rotated skew).
    core::Vector3 lossyScale() const;
    core::Vector3 TransformPoint(core::Vector3 local) const { return localToWorldMatrix().transformPoint(local); }
    core::Vector3 InverseTransformPoint(core::Vector3 world) const { return worldToLocalMatrix().transformPoint(world); }

protected:
    friend class SceneObject;
    friend class Instantiator;

    core::Vector3 localPosition_;
    core::Quaternion localRotation_;
    core::Vector3 localScale_{1, 1, 1};
};

} // namespace hearth::engine
