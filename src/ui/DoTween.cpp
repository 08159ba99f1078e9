/*
 * Builds engine tweens for scripts and returns each inside a small chainable wrapper. The makers
 * convert units, create the engine tween and pass it to `single`, while Sequence and Jump fill the
 * sequence slot themselves. Settings then act on `current_`, a plain pointer into whichever slot
 * is filled, so the slot and the pointer must be set together. Script functions go through
 * `callback`, which ties the wrapper's life to the tween's. The camera used for world moves is
 * cached once for all wrappers.
 */
#include "ui/DoTween.h"

#include <string>
#include <vector>

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"
#include "engine/world/SpriteRenderer.h"
#include "engine/world/TextMesh.h"

namespace hearth::ui {

namespace {
using core::Color;
using core::Vector3;
using engine::Graphic;
using engine::SpriteRenderer;
using engine::TextMesh;
using engine::Transform;
using engine::Tweens;

// A weak reference shared by all wrappers: it does not keep the camera alive and reads as null
// once the camera is gone, which makes camera() search again.
core::Weak<engine::Camera>& cachedCamera() {
    static core::Weak<engine::Camera> camera;
    return camera;
}

// Keeps a duration of 0 above zero: 0 becomes 0.00001. On long tweens float rounding swallows the
// margin, so 300 stays 300, where it is not needed.
float withMargin(float duration) { return duration + DoTween::kDurationMargin; }

// Turns a nil target into a script error naming the maker, before anything dereferences it. It
// returns the pointer so that FadeToAll and ColorToAll can check inside a call argument and have
// the error carry their own name.
Transform* need(Transform* target, const char* maker) {
    if (!target) throw core::Error(std::string("DoTween.") + maker + ": the target transform is nil");
    return target;
}

// Alpha is scaled too: {255, 51, 0, 255} becomes {1, 0.2, 0, 1}, so opaque is 255 and not 1.
Color scaled(Color c) { return {c.r / 255, c.g / 255, c.b / 255, c.a / 255}; }

// The components of type T that are on, on the object and every active object below it.
template <class T> void collectActive(const engine::SceneObject& o, std::vector<T*>& out) {
    // An inactive object cuts off its whole branch, since nothing below it can be active either.
    // Parents come before their children in `out`.
    if (!o.activeInHierarchy()) return;
    for (const auto& c : o.components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && t->isActiveAndEnabled()) out.push_back(t);
    for (const auto& child : o.children()) collectActive(*child, out);
}

// Tweens the alpha alone: each step reads the colour again and writes it back with the new alpha,
// so red, green and blue changed elsewhere during the fade survive.
std::shared_ptr<engine::ValueTween<float>> alphaOfColor(core::Object* target, std::function<Color()> get,
                                                        std::function<void(Color)> set, float alpha, float duration) {
    return Tweens::to<float>(target, [get] { return get().a; },
                             [get, set](const float& a) {
                                 Color c = get();
                                 c.a = a;
                                 set(c);
                             },
                             alpha, duration);
}

// The fade of the fade rule, or null when the object has nothing to fade.
std::shared_ptr<engine::Tween> fadeOf(Transform* target, float alpha, float duration) {
    engine::SceneObject& o = target->sceneObject();
    if (Graphic* g = o.GetComponent<Graphic>())
        return alphaOfColor(g, [g] { return g->color(); }, [g](Color c) { g->setColor(c); }, alpha, duration);
    if (SpriteRenderer* s = o.GetComponent<SpriteRenderer>())
        return alphaOfColor(s, [s] { return s->color; }, [s](Color c) { s->color = c; }, alpha, duration);
    if (TextMesh* t = o.GetComponent<TextMesh>()) {
        const Color made = t->color;
        return Tweens::to<float>(t, [t] { return t->color.a; },
                                 [t, made](const float& a) { t->color = {made.r, made.g, made.b, a}; }, alpha, duration);
    }
    return nullptr;
}
} // namespace

// ---- makers

DoTween::Ref DoTween::single(Transform* target, std::shared_ptr<engine::Tween> tween) {
    // The common end of the single-tween makers. The linear ease set here is a starting value that
    // Ease can replace. `target` may be null, since NoneTo and To do not check theirs.
    auto d = std::make_shared<DoTween>();
    tween->setEase(engine::Ease::Linear);
    // Must come before the move, which leaves `tween` empty.
    d->current_ = tween.get();
    d->tweener_ = std::move(tween);
    d->setTarget(target);
    return d;
}

DoTween::Ref DoTween::Sequence() {
    auto d = std::make_shared<DoTween>();
    d->sequence_ = Tweens::sequence();
    d->current_ = d->sequence_.get();
    return d;
}

// Adds the margin itself, so makers that fall back to it pass on the plain duration.
DoTween::Ref DoTween::NoneTo(Transform* target, float duration) {
    return single(target, Tweens::timer(withMargin(duration)));
}

// `last` is shared storage because the lambda is const and its copies must agree on the value last
// reported. With a start of 5 and steps of 5, 6, 6, 7, the script hears 6 and 7. The engine tween
// gets no target object; only the wrapper remembers `target`.
DoTween::Ref DoTween::To(Transform* target, int startValue, int endValue, float duration, core::CallableRef setter) {
    auto last = std::make_shared<int>(startValue);
    auto t = Tweens::fromTo<int>(nullptr, startValue, endValue,
                                 [last, setter](const int& v) {
                                     if (v == *last) return;
                                     *last = v;
                                     if (setter) setter->call({core::Value(v)});
                                 },
                                 withMargin(duration));
    return single(target, t);
}

// The end point is converted once, when the tween is made, so a camera that moves later does not
// shift it.
DoTween::Ref DoTween::MoveTo(Transform* target, Vector3 pos, float duration) {
    need(target, "MoveTo");
    return single(target, engine::TransformTweens::move(target, ScreenToWorldPoint(pos), withMargin(duration)));
}

DoTween::Ref DoTween::MoveBy(Transform* target, Vector3 pos, float duration) {
    need(target, "MoveBy");
    // `pos` is an offset, not a point: converting it and the screen origin and subtracting cancels
    // the camera's own position. If pixel x 0 lies at world -5 and pixel x 100 at -4, a `pos.x` of
    // 100 moves by 1.
    const Vector3 by = ScreenToWorldPoint(pos) - ScreenToWorldPoint({0, 0, 0});
    return single(target, engine::TransformTweens::moveBy(target, by, withMargin(duration)));
}

DoTween::Ref DoTween::LocalMoveTo(Transform* target, Vector3 pos, float duration) {
    need(target, "LocalMoveTo");
    const Vector3 end{pos.x, pos.y, target->localPosition().z};
    return single(target, engine::TransformTweens::localMove(target, end, withMargin(duration)));
}

// No camera conversion here, and unlike in LocalMoveTo the z of `pos` is passed on.
DoTween::Ref DoTween::LocalMoveBy(Transform* target, Vector3 pos, float duration) {
    need(target, "LocalMoveBy");
    return single(target, engine::TransformTweens::localMoveBy(target, pos, withMargin(duration)));
}

DoTween::Ref DoTween::RotateTo(Transform* target, Vector3 angle, float duration) {
    need(target, "RotateTo");
    return single(target, engine::TransformTweens::rotate(target, angle, withMargin(duration)));
}

DoTween::Ref DoTween::RotateBy(Transform* target, Vector3 angle, float duration) {
    need(target, "RotateBy");
    return single(target, engine::TransformTweens::rotateBy(target, angle, withMargin(duration)));
}

DoTween::Ref DoTween::RotateQuaternion(Transform* target, core::Quaternion angle, float duration) {
    need(target, "RotateQuaternion");
    return single(target, engine::TransformTweens::rotateQuaternion(target, angle, withMargin(duration)));
}

DoTween::Ref DoTween::ScaleTo(Transform* target, Vector3 scale, float duration) {
    need(target, "ScaleTo");
    return single(target, engine::TransformTweens::scale(target, scale, withMargin(duration)));
}

DoTween::Ref DoTween::ScaleBy(Transform* target, Vector3 scale, float duration) {
    need(target, "ScaleBy");
    return single(target, engine::TransformTweens::scaleBy(target, scale, withMargin(duration)));
}

// An opacity of 51 becomes an alpha of 0.2; values outside 0 to 255 are not clamped here.
DoTween::Ref DoTween::FadeTo(Transform* target, int opacity, float duration) {
    need(target, "FadeTo");
    std::shared_ptr<engine::Tween> fade = fadeOf(target, static_cast<float>(opacity) / 255, withMargin(duration));
    if (!fade) return NoneTo(target, duration);
    return single(target, std::move(fade));
}

// The tween on the object itself carries the timing and the callbacks. The tree below is gathered
// only when that tween starts, so objects added or activated after this call are included. An
// object with nothing of its own to fade still gets a timer, whose start sets off the fades below
// it.
DoTween::Ref DoTween::FadeToAll(Transform* target, int opacity, float duration) {
    Ref d = FadeTo(need(target, "FadeToAll"), opacity, duration);
    const float alpha = static_cast<float>(opacity) / 255;
    // Weak, because the object can be destroyed between this call and the start, for example
    // during a Delay.
    core::Weak<engine::SceneObject> root(&target->sceneObject());
    d->current().onStart([root, alpha, duration] {
        engine::SceneObject* o = root.get();
        if (!o) return;
        std::vector<Graphic*> graphics;
        collectActive(*o, graphics);
        for (Graphic* g : graphics) g->CrossFadeAlpha(alpha, duration, false);
        std::vector<SpriteRenderer*> sprites;
        collectActive(*o, sprites);
        // Neither these tweens nor the cross-fades above are kept by the wrapper, so its Pause,
        // Kill and Ease do not reach them.
        for (SpriteRenderer* s : sprites)
            alphaOfColor(s, [s] { return s->color; }, [s](Color c) { s->color = c; }, alpha, duration);
    });
    return d;
}

// Alpha is part of the tween, so a colour with alpha 0 also fades the graphic out. Only a graphic
// counts: an object with just a sprite or a text mesh gets the timer.
DoTween::Ref DoTween::ColorTo(Transform* target, Color color, float duration) {
    need(target, "ColorTo");
    Graphic* g = target->sceneObject().GetComponent<Graphic>();
    if (!g) return NoneTo(target, duration);
    return single(target, Tweens::to<Color>(g, [g] { return g->color(); }, [g](const Color& c) { g->setColor(c); },
                                            scaled(color), withMargin(duration)));
}

// Gathers the tree at the start as FadeToAll does, but colours graphics only.
DoTween::Ref DoTween::ColorToAll(Transform* target, Color color, float duration) {
    Ref d = ColorTo(need(target, "ColorToAll"), color, duration);
    const Color to = scaled(color);
    core::Weak<engine::SceneObject> root(&target->sceneObject());
    d->current().onStart([root, to, duration] {
        engine::SceneObject* o = root.get();
        if (!o) return;
        std::vector<Graphic*> graphics;
        collectActive(*o, graphics);
        for (Graphic* g : graphics) g->CrossFadeColor(to, duration, false, true, true);
    });
    return d;
}

// The engine builds the jump as a sequence, so the wrapper acts as one: Loop ignores the kind and
// Append adds after the jump.
DoTween::Ref DoTween::Jump(Transform* target, Vector3 pos, float power, float duration) {
    need(target, "Jump");
    auto d = std::make_shared<DoTween>();
    d->sequence_ = engine::TransformTweens::localJump(target, pos, power, 1, withMargin(duration));
    d->current_ = d->sequence_.get();
    return d;
}

// While no camera is found the cache stays empty and each call searches the scene again, so a
// camera created later is picked up.
engine::Camera* DoTween::camera() {
    core::Weak<engine::Camera>& cached = cachedCamera();
    if (!cached.get()) {
        engine::SceneObject* o = engine::SceneObject::Find("UICamera");
        cached = core::Weak<engine::Camera>(o ? o->GetComponent<engine::Camera>() : nullptr);
    }
    return cached.get();
}

Vector3 DoTween::ScreenToWorldPoint(Vector3 position) {
    engine::Camera* c = camera();
    if (!c) throw core::Error("DoTween.ScreenToWorldPoint: no scene object named \"UICamera\" with a camera");
    return c->ScreenToWorldPoint(position);
}

// ---- settings

DoTween::Ref DoTween::self() { return std::static_pointer_cast<DoTween>(shared_from_this()); }

// An empty script function gives an empty std::function. Otherwise the wrapper must be owned by a
// shared_ptr, as it is when it comes from a maker.
std::function<void()> DoTween::callback(core::CallableRef func) {
    if (!func) return nullptr;
    // The tween holds this object through its callbacks until it is killed, which drops them.
    Ref me = self();
    return [me, func] { func->call({core::ValueTraits<Ref>::to(me)}); };
}

// Changes `other` itself: an endless tween (negative loop count) gets a finite count, since
// nothing could follow a child without an end. On a wrapper of a single tween nothing is appended.
DoTween::Ref DoTween::Append(const Ref& other) {
    if (!other) throw core::Error("DoTween.Append: the tween to append is nil");
    engine::Tween& t = other->current();
    if (t.loops() < 0) t.setLoops(kAppendedEndlessLoops, t.loopType());
    if (sequence_) sequence_->append(other->tweener_ ? other->tweener_ : other->sequence_);
    return self();
}

DoTween::Ref DoTween::Insert(const Ref& other) {
    if (!other) throw core::Error("DoTween.Insert: the tween to insert is nil");
    // Position 0 is the start of the sequence, so the tween runs alongside whatever was appended
    // first.
    if (sequence_) sequence_->insert(0, other->tweener_ ? other->tweener_ : other->sequence_);
    return self();
}

DoTween::Ref DoTween::Ease(int ease) {
    current_->setEase(engine::Easing::fromCode(ease));
    return self();
}

DoTween::Ref DoTween::Delay(float delay) {
    current_->setDelay(delay);
    return self();
}

// Acts on single tweens only; a sequence or a jump is returned unchanged.
DoTween::Ref DoTween::From() {
    if (tweener_) tweener_->from();
    return self();
}

// A sequence restarts on each loop and ignores `type`, even one out of range. For a single tween
// the number is cast straight to LoopType, so the check must stay in step with that enum's values.
DoTween::Ref DoTween::Loop(int loops, int type) {
    if (sequence_) {
        sequence_->setLoops(loops, engine::LoopType::Restart);
        return self();
    }
    if (type < 0 || type > 2)
        throw core::Error("DoTween.Loop: unknown loop kind " + std::to_string(type) +
                          " (0 restart, 1 back and forth, 2 incremental)");
    current_->setLoops(loops, static_cast<engine::LoopType>(type));
    return self();
}

// With this off, a script has to call Kill when it is done: until then a tween with callbacks and
// its wrapper keep each other alive.
DoTween::Ref DoTween::SetAutoKill(bool bAuto) {
    current_->setAutoKill(bAuto);
    return self();
}

DoTween::Ref DoTween::Play() { current_->play(); return self(); }
DoTween::Ref DoTween::Pause() { current_->pause(); return self(); }
DoTween::Ref DoTween::Complete() { current_->complete(); return self(); }
DoTween::Ref DoTween::Rewind() { current_->rewind(); return self(); }
DoTween::Ref DoTween::Restart() { current_->restart(); return self(); }
DoTween::Ref DoTween::Kill(bool complete) { current_->kill(complete); return self(); }
bool DoTween::IsComplete() const { return current_->isComplete(); }
bool DoTween::IsPlaying() const { return current_->isPlaying(); }

DoTween::Ref DoTween::OnUpdate(core::CallableRef func) { current_->onUpdate(callback(std::move(func))); return self(); }
DoTween::Ref DoTween::OnComplete(core::CallableRef func) { current_->onComplete(callback(std::move(func))); return self(); }
DoTween::Ref DoTween::OnStepComplete(core::CallableRef func) { current_->onStepComplete(callback(std::move(func))); return self(); }
DoTween::Ref DoTween::OnStart(core::CallableRef func) { current_->onStart(callback(std::move(func))); return self(); }
DoTween::Ref DoTween::OnKill(core::CallableRef func) { current_->onKill(callback(std::move(func))); return self(); }
DoTween::Ref DoTween::OnPause(core::CallableRef func) { current_->onPause(callback(std::move(func))); return self(); }
DoTween::Ref DoTween::OnPlay(core::CallableRef func) { current_->onPlay(callback(std::move(func))); return self(); }
DoTween::Ref DoTween::OnRewind(core::CallableRef func) { current_->onRewind(callback(std::move(func))); return self(); }

// No constructor is registered: scripts get instances from the static makers. Loop and Kill appear
// twice because a member pointer carries no default arguments, so lambdas supply 0 and false for
// the shorter calls.
static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<DoTween>(r, "DoTween")
        .staticMethod("Sequence", &DoTween::Sequence)
        .staticMethod("NoneTo", &DoTween::NoneTo)
        .staticMethod("To", &DoTween::To)
        .staticMethod("MoveTo", &DoTween::MoveTo)
        .staticMethod("MoveBy", &DoTween::MoveBy)
        .staticMethod("LocalMoveTo", &DoTween::LocalMoveTo)
        .staticMethod("LocalMoveBy", &DoTween::LocalMoveBy)
        .staticMethod("RotateTo", &DoTween::RotateTo)
        .staticMethod("RotateBy", &DoTween::RotateBy)
        .staticMethod("RotateQuaternion", &DoTween::RotateQuaternion)
        .staticMethod("ScaleTo", &DoTween::ScaleTo)
        .staticMethod("ScaleBy", &DoTween::ScaleBy)
        .staticMethod("FadeTo", &DoTween::FadeTo)
        .staticMethod("FadeToAll", &DoTween::FadeToAll)
        .staticMethod("ColorTo", &DoTween::ColorTo)
        .staticMethod("ColorToAll", &DoTween::ColorToAll)
        .staticMethod("Jump", &DoTween::Jump)
        .staticMethod("ScreenToWorldPoint", &DoTween::ScreenToWorldPoint)
        .staticProperty("camera", &DoTween::camera)
        .property("target", &DoTween::target, &DoTween::setTarget)
        .property("tweener", &DoTween::tweener)
        .property("sequence", &DoTween::sequence)
        .property("current", +[](DoTween& d) { return &d.current(); })
        .method("Append", &DoTween::Append)
        .method("Insert", &DoTween::Insert)
        .method("Ease", &DoTween::Ease)
        .method("Delay", &DoTween::Delay)
        .method("From", &DoTween::From)
        .method("Loop", +[](DoTween& d, int loops) { return d.Loop(loops, 0); })
        .method("Loop", &DoTween::Loop)
        .method("SetAutoKill", &DoTween::SetAutoKill)
        .method("Play", &DoTween::Play)
        .method("Pause", &DoTween::Pause)
        .method("Complete", &DoTween::Complete)
        .method("Rewind", &DoTween::Rewind)
        .method("Restart", &DoTween::Restart)
        .method("Kill", +[](DoTween& d) { return d.Kill(false); })
        .method("Kill", &DoTween::Kill)
        .method("IsComplete", &DoTween::IsComplete)
        .method("IsPlaying", &DoTween::IsPlaying)
        .method("OnUpdate", &DoTween::OnUpdate)
        .method("OnComplete", &DoTween::OnComplete)
        .method("OnStepComplete", &DoTween::OnStepComplete)
        .method("OnStart", &DoTween::OnStart)
        .method("OnKill", &DoTween::OnKill)
        .method("OnPause", &DoTween::OnPause)
        .method("OnPlay", &DoTween::OnPlay)
        .method("OnRewind", &DoTween::OnRewind);
});

} // namespace hearth::ui
