#pragma once
// A 2D collider: a box (`size`) or a circle (`radius`) around `offset` in its object's local plane. There is
// no physics simulation; colliders answer point and overlap queries, take touches for the event system
// (behind the user interface), and keep the table of pairs told to ignore each other, which overlap queries
// honour. Scripts reach the table as Physics2D.IgnoreCollision / GetIgnoreCollision.
#include <vector>

#include "core/Math.h"
#include "engine/object/Behaviour.h"

namespace hearth::engine {

class Collider2D : public Behaviour {
public:
    enum class Shape { Box = 0, Circle = 1 };

    Shape shape() const { return shape_; }
    void setShape(Shape s) { shape_ = s; }
    core::Vector2 offset() const { return offset_; }
    void setOffset(core::Vector2 o) { offset_ = o; }
    core::Vector2 size() const { return size_; }
    void setSize(core::Vector2 s) { size_ = s; }
    float radius() const { return radius_; }
    void setRadius(float r) { radius_ = r; }
    bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool on) { isTrigger_ = on; }

    // Whether a world point lies inside the collider.
    bool OverlapPoint(core::Vector2 world) const;
    // The collider's world-space bounds (x, y, width, height).
    core::Rect bounds() const;
    // Whether the two colliders' bounds overlap, unless the pair is ignored or either is off.
    bool IsTouching(const Collider2D& other) const;

    static void IgnoreCollision(const Collider2D& a, const Collider2D& b, bool ignore = true);
    static bool GetIgnoreCollision(const Collider2D& a, const Collider2D& b);
    // Colliders that are on, in the order they were turned on.
    static std::vector<Collider2D*> enabledColliders();

protected:
    // Like a canvas, a collider makes sure an event system exists, so that it takes touches.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Shape shape_ = Shape::Box;
    core::Vector2 offset_;
    core::Vector2 size_{1, 1};
    float radius_ = 0.5f;
    bool isTrigger_ = false;
};

} // namespace hearth::engine
