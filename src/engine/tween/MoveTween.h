#pragma once
// A move of a transform's local or world position (TransformTweens::localMove and move make them). It is a
// ValueTween of the position in every way; only its common frame is played differently: Tweens calls frame()
// straight from its update loop, which moves the tween on and writes the position itself, with no virtual
// apply and no setter behind a std::function. Anything beyond that frame (a start, a run's end, completion,
// a blendable or "from" move) goes through the general path unchanged.
#include "core/Math.h"
#include "engine/scene/Transform.h"
#include "engine/tween/ValueTween.h"

namespace hearth::engine {

class MoveTween final : public ValueTween<core::Vector3> {
public:
    enum class Space { Local, World };

    // `transform` is not null; it becomes the tween's target.
    MoveTween(Transform* transform, Space space, core::Vector3 end, float duration);

    Space space() const { return space_; }

    // One frame, exactly what advance() does.
    void frame(double scaledSeconds, double unscaledSeconds) {
        const auto write = [this](const core::Vector3& v) { put(v); };
        if (stepWithinRun(scaledSeconds, unscaledSeconds, [this] { return reach(); },
                          [this, &write](std::int64_t cycle, float eased) { show(cycle, eased, write); }))
            return;
        advance(scaledSeconds, unscaledSeconds);
    }

private:
    // reachTarget(), asked of the transform as a transform while it is the target (the engine object's
    // liveness is then known without a virtual call).
    bool reach() {
        if (targetIdentity() != alive_.identity()) return reachTarget();
        if (alive_.get()) return true;
        kill();
        return false;
    }

    // What the general path's setter does, and only when it would: after stepWithinRun found the target alive.
    void put(const core::Vector3& v) {
        if (space_ == Space::Local)
            transform_->setLocalPosition(v);
        else
            transform_->setPosition(v);
    }

    Transform* transform_;
    core::Weak<Transform> alive_;
    Space space_;
};

} // namespace hearth::engine
