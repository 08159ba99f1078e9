#pragma once
// Tweens for scripts: one small object that wraps one tween or one sequence of the tween engine
// (engine/tween) and fixes the units scripts use: screen positions for world moves, 0 to 255 for opacity and
// colour. Every maker returns a new DoTween; every setting returns the same one, so scripts chain calls.
//
// Every duration given to the engine is the script's plus kDurationMargin (so a duration of 0 completes on
// the first update); every single tween made here is linear until told otherwise, while sequences and jumps
// keep the engine's defaults. Callbacks call the script function with this DoTween.
//
// Fades (FadeTo) tween the alpha of the first of: the object's user-interface graphic, its sprite renderer,
// its text mesh (whose red, green and blue stay as they were when the tween was made). Colour changes
// (ColorTo) tween the graphic's colour. Without anything to fade or colour, the result is a timer of the same
// length, so callbacks still come. FadeToAll and ColorToAll also start cross-fades of everything below the
// object when their tween starts: that is their start callback, which a script's OnStart replaces.
//
// World moves convert screen points through the user-interface camera: the camera of the scene object named
// "UICamera", found on first need and again whenever it is gone; without one they fail.
//
// Scripts reach the wrapped engine tween too, as `tweener` (a single tween), `sequence` (a sequence) and
// `current` (whichever of the two it wraps), and may drive it through its own methods (engine/tween).
#include <functional>
#include <memory>

#include "core/Callable.h"
#include "core/Math.h"
#include "core/Object.h"
#include "core/Weak.h"

namespace hearth::engine {
class Camera;
class Sequence;
class Transform;
class Tween;
} // namespace hearth::engine

namespace hearth::ui {

class DoTween : public core::Object {
public:
    static constexpr float kDurationMargin = 0.00001f;
    // What an endless tween appended to a sequence loops instead.
    static constexpr int kAppendedEndlessLoops = 2147483647;

    using Ref = std::shared_ptr<DoTween>;

    // Makers.
    static Ref Sequence();
    static Ref NoneTo(engine::Transform* target, float duration);
    // An integer from `startValue` to `endValue`: `setter` hears each new whole number once, never the start.
    static Ref To(engine::Transform* target, int startValue, int endValue, float duration, core::CallableRef setter);
    static Ref MoveTo(engine::Transform* target, core::Vector3 pos, float duration);
    static Ref MoveBy(engine::Transform* target, core::Vector3 pos, float duration);
    // The local z stays as it is when the tween is made; `pos` z is not used.
    static Ref LocalMoveTo(engine::Transform* target, core::Vector3 pos, float duration);
    static Ref LocalMoveBy(engine::Transform* target, core::Vector3 pos, float duration);
    static Ref RotateTo(engine::Transform* target, core::Vector3 angle, float duration);
    static Ref RotateBy(engine::Transform* target, core::Vector3 angle, float duration);
    static Ref RotateQuaternion(engine::Transform* target, core::Quaternion angle, float duration);
    static Ref ScaleTo(engine::Transform* target, core::Vector3 scale, float duration);
    static Ref ScaleBy(engine::Transform* target, core::Vector3 scale, float duration);
    static Ref FadeTo(engine::Transform* target, int opacity, float duration);
    static Ref FadeToAll(engine::Transform* target, int opacity, float duration);
    static Ref ColorTo(engine::Transform* target, core::Color color, float duration);
    static Ref ColorToAll(engine::Transform* target, core::Color color, float duration);
    static Ref Jump(engine::Transform* target, core::Vector3 pos, float power, float duration);

    // The world point of a screen point (x, y in pixels, z in front of the camera) seen by the UI camera.
    static core::Vector3 ScreenToWorldPoint(core::Vector3 position);
    // The user-interface camera, or null when there is no "UICamera" object with a camera.
    static engine::Camera* camera();

    // Settings (each returns this object).
    Ref Append(const Ref& other);
    Ref Insert(const Ref& other);
    Ref Ease(int ease);
    Ref Delay(float delay);
    Ref From();
    Ref Loop(int loops, int type = 0);
    Ref SetAutoKill(bool bAuto);
    Ref Play();
    Ref Pause();
    Ref Complete();
    Ref Rewind();
    Ref Restart();
    Ref Kill(bool complete = false);
    bool IsComplete() const;
    bool IsPlaying() const;
    Ref OnUpdate(core::CallableRef func);
    Ref OnComplete(core::CallableRef func);
    Ref OnStepComplete(core::CallableRef func);
    Ref OnStart(core::CallableRef func);
    Ref OnKill(core::CallableRef func);
    Ref OnPause(core::CallableRef func);
    Ref OnPlay(core::CallableRef func);
    Ref OnRewind(core::CallableRef func);

    // What it wraps: a single tween or a sequence (one of the two), and `current`, the one it wraps.
    const std::shared_ptr<engine::Tween>& tweener() const { return tweener_; }
    const std::shared_ptr<engine::Sequence>& sequence() const { return sequence_; }
    engine::Tween& current() const { return *current_; }
    engine::Transform* target() const { return target_.get(); }
    void setTarget(engine::Transform* t) { target_ = core::Weak<engine::Transform>(t); }

private:
    static Ref single(engine::Transform* target, std::shared_ptr<engine::Tween> tween);
    Ref self();
    std::function<void()> callback(core::CallableRef func);

    std::shared_ptr<engine::Tween> tweener_;
    std::shared_ptr<engine::Sequence> sequence_;
    engine::Tween* current_ = nullptr;
    core::Weak<engine::Transform> target_;
};

} // namespace hearth::ui
