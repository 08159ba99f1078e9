/*
 * Answers 2D overlap queries. Colliders enter a shared list when enabled and leave it when
 * disabled or destroyed, and Physics2D.OverlapPoint searches that list. Point tests compare
 * against the shape itself in the object's local space, while IsTouching compares world-space
 * rectangles. Ignored pairs sit in one static table, which IsTouching consults and the point
 * queries do not.
 */
#include "engine/world/Collider2D.h"

#include <algorithm>
#include <cmath>

#include "core/ClassBuilder.h"
#include "core/Weak.h"
#include "engine/event/EventSystem.h"
#include "engine/object/LiveComponents.h"
#include "engine/scene/SceneObject.h"

namespace hearth::engine {

namespace {

// A static inside a function is built on the first call, so it exists whenever it is first needed,
// even during static initialisation.
LiveComponents<Collider2D>& colliders() {
    static LiveComponents<Collider2D> list;
    return list;
}

// Pairs told to ignore each other, as weak handles: a pair whose collider went away no longer counts, and a
// later collider at the same address starts clean.
struct Pair {
    core::Weak<const Collider2D> a, b;
    // The order of the two does not matter: a pair stored as (a, b) also matches (b, a).
    bool is(const Collider2D& x, const Collider2D& y) const { return (a.is(&x) && b.is(&y)) || (a.is(&y) && b.is(&x)); }
    bool gone() const { return a.expired() || b.expired(); }
};
std::vector<Pair>& ignored() {
    static std::vector<Pair> pairs;
    return pairs;
}

} // namespace

std::vector<Collider2D*> Collider2D::enabledColliders() { return colliders().live(); }

void Collider2D::Awake() { EventSystem::ensure(); }
void Collider2D::OnEnable() { colliders().add(this); }
void Collider2D::OnDisable() { colliders().remove(this); }
void Collider2D::OnDestroy() {
    colliders().remove(this);
    // Pairs that name this collider go, along with those in which either collider is already gone.
    std::erase_if(ignored(), [this](const Pair& p) { return p.gone() || p.a.is(this) || p.b.is(this); });
}

bool Collider2D::OverlapPoint(core::Vector2 world) const {
    // The point is given the object's own z, as a 2D point has no depth. The inverse transform
    // takes up position, rotation and scale, so offset, size and radius are compared in local
    // units.
    const core::Vector3 local = transform()->InverseTransformPoint({world.x, world.y, transform()->position().z});
    const float dx = local.x - offset_.x, dy = local.y - offset_.y;
    if (shape_ == Shape::Circle) return dx * dx + dy * dy <= radius_ * radius_;
    // The edge counts as inside: a width of 1 accepts dx from -0.5 to 0.5.
    return std::fabs(dx) <= size_.x / 2 && std::fabs(dy) <= size_.y / 2;
}

core::Rect Collider2D::bounds() const {
    const core::Vector2 half = shape_ == Shape::Circle ? core::Vector2{radius_, radius_} : size_ * 0.5f;
    const core::Matrix4 m = transform()->localToWorldMatrix();
    // The limits start inverted, so the first corner replaces all four.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f}) {
            // The extremes of the four transformed corners make the rectangle, so rotation
            // enlarges it: a 1 by 1 box turned 45 degrees about z gives about 1.41 by 1.41. A
            // circle goes by the corners of the square around it.
            const core::Vector3 w = m.transformPoint({offset_.x + sx * half.x, offset_.y + sy * half.y, 0});
            x0 = std::min(x0, w.x);
            y0 = std::min(y0, w.y);
            x1 = std::max(x1, w.x);
            y1 = std::max(y1, w.y);
        }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Collider2D::IsTouching(const Collider2D& other) const {
    if (&other == this || !isActiveAndEnabled() || !other.isActiveAndEnabled() || GetIgnoreCollision(*this, other)) return false;
    const core::Rect a = bounds(), b = other.bounds();
    // Rectangles that share only an edge count as touching, such as one ending at x = 1 and one
    // starting there.
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

void Collider2D::IgnoreCollision(const Collider2D& a, const Collider2D& b, bool ignore) {
    auto& pairs = ignored();
    // Removing the pair first, in either order, keeps it from being listed twice; with ignore
    // false this removal is the whole job.
    std::erase_if(pairs, [&](const Pair& p) { return p.gone() || p.is(a, b); });
    if (ignore) pairs.push_back({core::Weak<const Collider2D>(&a), core::Weak<const Collider2D>(&b)});
}

bool Collider2D::GetIgnoreCollision(const Collider2D& a, const Collider2D& b) {
    const auto& pairs = ignored();
    return std::any_of(pairs.begin(), pairs.end(), [&](const Pair& p) { return p.is(a, b) && !p.gone(); });
}

namespace {
// An empty type that gives the static Physics2D functions something to be bound to.
struct Physics2DTag {};

const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Collider2D>(r, "Collider2D", "Engine")
        .base<Behaviour>()
        .constructor<>()
        .property("shape", +[](Collider2D& c) { return static_cast<int>(c.shape()); },
                  +[](Collider2D& c, int s) { c.setShape(s == 1 ? Collider2D::Shape::Circle : Collider2D::Shape::Box); })
        .property("offset", &Collider2D::offset, &Collider2D::setOffset)
        .property("size", &Collider2D::size, &Collider2D::setSize)
        .property("radius", &Collider2D::radius, &Collider2D::setRadius)
        .property("isTrigger", &Collider2D::isTrigger, &Collider2D::setIsTrigger)
        .method("OverlapPoint", &Collider2D::OverlapPoint)
        .method("IsTouching", +[](Collider2D& c, Collider2D& other) { return c.IsTouching(other); });
    core::ClassBuilder<Physics2DTag>(r, "Physics2D", "Engine")
        .staticMethod("IgnoreCollision", +[](Collider2D* a, Collider2D* b, std::optional<bool> ignore) {
            // A null collider makes the call do nothing, and leaving out the flag means true.
            if (a && b) Collider2D::IgnoreCollision(*a, *b, ignore.value_or(true));
        })
        .staticMethod("GetIgnoreCollision", +[](Collider2D* a, Collider2D* b) {
            return a && b && Collider2D::GetIgnoreCollision(*a, *b);
        })
        .staticMethod("OverlapPoint", +[](core::Vector2 p) -> Collider2D* {
            // The first match in list order is returned, so of two colliders over the point the
            // one enabled earlier wins.
            for (Collider2D* c : Collider2D::enabledColliders())
                if (c->isActiveAndEnabled() && c->OverlapPoint(p)) return c;
            return nullptr;
        });
});
} // namespace

} // namespace hearth::engine
