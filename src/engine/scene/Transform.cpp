/*
 * Walks and edits the object tree for a transform and derives world-space values from local ones.
 * No world value is stored: position, rotation, scale and matrices are worked out on each call by
 * recursing through parent() to the root, so a read costs time in proportion to depth and can't go
 * stale. The world setters go the other way, turning the value into the parent's frame and storing
 * the local result. Parent and child lists live in the scene objects, so moves in the tree are
 * handed to them. The registration at the end exposes all this by name to the type registry.
 */
#include "engine/scene/Transform.h"

#include <cmath>

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "engine/scene/SceneObject.h"

namespace hearth::engine {

namespace {
// A zero quaternion has no direction to keep, and a NaN or infinite length can't be divided out,
// so both become the identity. The isfinite test is needed because NaN <= 0 is false. {0, 0, 0, 2}
// becomes {0, 0, 0, 1}.
core::Quaternion normalized(core::Quaternion q) {
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (n <= 0 || !std::isfinite(n)) return core::Quaternion::identity();
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}
} // namespace

Transform* Transform::parent() const {
    SceneObject* p = sceneObject().parent();
    return p ? p->transform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    if (parent && parent->destroyed()) throw core::Error("SetParent: the new parent was destroyed");
    SceneObject& me = sceneObject();
    SceneObject* target = parent ? &parent->sceneObject() : nullptr;
    // Nothing changes for the current parent, nor for null on a root object: the sibling order
    // stays and no life-cycle call is made.
    if (target == me.parent()) return;
    // The world values must be read before reparent(), because the getters go through the parent
    // chain and would answer for the new place afterwards.
    core::Vector3 worldPos, worldScale;
    core::Quaternion worldRot;
    if (keepWorld) {
        worldPos = position();
        worldRot = rotation();
        worldScale = lossyScale();
    }
    me.reparent(target);
    if (keepWorld) {
        setRotation(worldRot);
        // A world scale of 6 under a parent whose world scale is 2 gives a local 3. On an axis
        // where the parent's scale is 0 no local value could restore the world scale, so the old
        // local one stays.
        const core::Vector3 ps = this->parent() ? this->parent()->lossyScale() : core::Vector3{1, 1, 1};
        auto div = [](float w, float p, float old) { return p != 0 ? w / p : old; };
        localScale_ = {div(worldScale.x, ps.x, localScale_.x), div(worldScale.y, ps.y, localScale_.y),
                       div(worldScale.z, ps.z, localScale_.z)};
        setPosition(worldPos);
    }
    // Life-cycle calls for the new place run once the object sits where it belongs.
    me.refreshActive();
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (Transform* p = t->parent()) t = p;
    // The walk starts at this const object, so the cast is needed to return a root object's own
    // transform.
    return const_cast<Transform*>(t);
}

int Transform::childCount() const { return static_cast<int>(sceneObject().children().size()); }

Transform* Transform::GetChild(int index) const {
    const auto& kids = sceneObject().children();
    // The sign is tested before the cast to size_t below, which would turn -1 into a huge index.
    if (index < 0 || index >= static_cast<int>(kids.size()))
        throw core::Error("GetChild: index " + std::to_string(index) + " is out of range (\"" + name() + "\" has " +
                          std::to_string(kids.size()) + " children)");
    return kids[static_cast<std::size_t>(index)]->transform();
}

// Each pass cuts one segment off the front: "a/b" looks for "a" here, then for "b" below it. The
// first child of a matching name is final, so a later sibling of the same name isn't tried when
// the rest of the path fails.
Transform* Transform::Find(std::string_view path) const {
    const SceneObject* at = &sceneObject();
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // A leading or doubled slash gives an empty segment and finds nothing. A trailing one is
        // harmless: "a/" leaves an empty rest, so the loop ends at "a".
        if (segment.empty()) return nullptr;
        const SceneObject* next = nullptr;
        for (const auto& child : at->children())
            if (child->name() == segment) {
                next = child.get();
                break;
            }
        if (!next) return nullptr;
        at = next;
    }
    // Only an empty path leaves `at` on this object, and that counts as not found.
    return at == &sceneObject() ? nullptr : at->transform();
}

// A null ancestor gives false, since the loop ends before null is ever compared.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == ancestor) return true;
    return false;
}

int Transform::GetSiblingIndex() const { return sceneObject().siblingIndex(); }
void Transform::SetSiblingIndex(int index) { sceneObject().setSiblingIndex(index); }
void Transform::SetAsLastSibling() { sceneObject().setSiblingIndex(-1); }

void Transform::setLocalRotation(core::Quaternion q) { localRotation_ = normalized(q); }

// The position is read through its virtual getter, not the field, so a subclass that overrides
// localPosition() is placed by its own answer.
core::Matrix4 Transform::localMatrix() const { return core::Matrix4::trs(localPosition(), localRotation_, localScale_); }

core::Matrix4 Transform::localToWorldMatrix() const {
    const core::Matrix4 local = localMatrix();
    const Transform* p = parent();
    // The local matrix stands on the right, so a point passes through this transform first and its
    // ancestors after.
    return p ? p->localToWorldMatrix() * local : local;
}

core::Vector3 Transform::position() const {
    const Transform* p = parent();
    // The local position is already in the parent's frame, so this object's own rotation and scale
    // play no part.
    return p ? p->localToWorldMatrix().transformPoint(localPosition()) : localPosition();
}

void Transform::setPosition(core::Vector3 world) {
    const Transform* p = parent();
    setLocalPosition(p ? p->worldToLocalMatrix().transformPoint(world) : world);
}

core::Quaternion Transform::rotation() const {
    const Transform* p = parent();
    return p ? p->rotation() * localRotation_ : localRotation_;
}

void Transform::setRotation(core::Quaternion world) {
    const Transform* p = parent();
    // Undoes the parent's rotation, so that rotation(), which multiplies it back on the left,
    // returns the requested one. The root case passes `world` as it is because setLocalRotation()
    // normalizes it.
    setLocalRotation(p ? p->rotation().inverse() * normalized(world) : world);
}

core::Vector3 Transform::lossyScale() const {
    const Transform* p = parent();
    return p ? p->lossyScale().scaled(localScale_) : localScale_;
}

namespace {
// An empty type that gives the "Space" enum something to be registered under.
struct SpaceTag {};
constexpr int kSpaceWorld = 0, kSpaceSelf = 1;
} // namespace

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Transform>(r, "Transform", "Engine")
        .base<Component>()
        .property("parent", &Transform::parent, +[](Transform& t, Transform* p) { t.SetParent(p, true); })
        .property("root", &Transform::root)
        .property("childCount", &Transform::childCount)
        .method("GetChild", &Transform::GetChild)
        .method("Find", +[](Transform& t, const std::string& path) { return t.Find(path); })
        .method("SetParent", +[](Transform& t, Transform* p, std::optional<bool> keepWorld) {
            // Scripts that leave the flag out get the same default as C++ callers: the object
            // keeps its place in the world.
            t.SetParent(p, keepWorld.value_or(true));
        })
        .method("IsChildOf", +[](Transform& t, Transform* other) { return t.IsChildOf(other); })
        .method("GetSiblingIndex", &Transform::GetSiblingIndex)
        .method("SetSiblingIndex", &Transform::SetSiblingIndex)
        .method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
        .method("SetAsLastSibling", &Transform::SetAsLastSibling)
        .method("TransformPoint", &Transform::TransformPoint)
        .method("InverseTransformPoint", &Transform::InverseTransformPoint)
        .property("localPosition", &Transform::localPosition, &Transform::setLocalPosition)
        .property("localRotation", &Transform::localRotation, &Transform::setLocalRotation)
        .property("localScale", &Transform::localScale, &Transform::setLocalScale)
        .property("localEulerAngles", &Transform::localEulerAngles, &Transform::setLocalEulerAngles)
        .property("position", &Transform::position, &Transform::setPosition)
        .property("rotation", &Transform::rotation, &Transform::setRotation)
        .property("eulerAngles", &Transform::eulerAngles, &Transform::setEulerAngles)
        .property("lossyScale", &Transform::lossyScale)
        // Moves by `delta`: along the world's axes (Space.World), or along the transform's own (Space.Self,
        // the default).
        .method("Translate", +[](Transform& t, core::Vector3 delta, std::optional<int> space) {
            const bool world = space.value_or(kSpaceSelf) == kSpaceWorld;
            // In Self space the delta is turned by the world rotation but not scaled, so a delta
            // of length 1 moves the object one world unit even under a parent scaled by 2.
            t.setPosition(t.position() + (world ? delta : t.rotation().rotate(delta)));
        });
    core::ClassBuilder<SpaceTag>(r, "Space", "Engine").asEnum().constant("World", kSpaceWorld).constant("Self", kSpaceSelf);
});

} // namespace hearth::engine
