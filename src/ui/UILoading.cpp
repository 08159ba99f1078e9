/*
 * Drives the loading screen. The static calls find the current component through one weak
 * reference and act on its widgets. Show activates the root, upon which OnEnable starts the bar's
 * creep or the delayed spinner; Hide starts a routine that runs the bar to 100 and deactivates the
 * root, upon which OnDisable puts the widgets back for the next showing. Motion is done with
 * tweens tied to their target object, so killing a target's tweens also cancels a start that is
 * still delayed.
 */
#include "ui/UILoading.h"

#include <cmath>
#include <memory>

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "engine/asset/Texture.h"
#include "engine/object/Engine.h"
#include "engine/object/RoutineScheduler.h"
#include "engine/object/Time.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEvent.h"
#include "host/AppInfo.h"
#include "ui/StringBuilder.h"

namespace hearth::ui {

namespace {

// The reference is weak, so a destroyed screen reads as null and the static calls can tell that
// there is none.
core::Weak<UILoading>& current() {
    static core::Weak<UILoading> w;
    return w;
}

UILoading& require(const char* operation) {
    UILoading* l = UILoading::instance();
    if (!l)
        throw core::Error(std::string("UILoading.") + operation +
                          ": there is no loading screen (its object was never active, or it was destroyed)");
    return *l;
}

} // namespace

UILoading* UILoading::instance() { return current().get(); }

const std::shared_ptr<StringBuilder>& UILoading::sb() {
    // Built on first use and owned by no screen, so the collected text outlives the screen that
    // displayed it.
    static const std::shared_ptr<StringBuilder> builder = std::make_shared<StringBuilder>();
    return builder;
}

double UILoading::now() { return engine::Time::realtimeSinceStartup; }

// The handle stays set after the routine has ended, so the scheduler is asked instead of testing
// the handle.
bool UILoading::hiding() const { return engine::RoutineScheduler::instance().isRunning(hiding_); }

// ---- life cycle

void UILoading::Awake() {
    current() = core::Weak<UILoading>(this);
    if (engine::Slider* s = slider.get()) {
        // The listener holds the screen weakly and does nothing once it is gone.
        core::Weak<UILoading> self(this);
        labelListener_ = std::make_shared<core::NativeCallable>([self](const core::Values& args) -> core::Values {
            if (UILoading* l = self.get(); l && !args.empty() && args[0].isNumber()) l->showLabel(static_cast<float>(args[0].asNumber()));
            return {};
        });
        s->onValueChanged()->AddListener(labelListener_);
        s->setValue(0);
        // Written directly, so the first label does not depend on whether setting the value to 0
        // raised a change event.
        showLabel(s->value());
    }
}

void UILoading::Start() {
    if (engine::Text* tip = TipsLabel.get()) tip->setText(host::AppInfo::language == kThaiLanguage ? kThaiTip : kTip);
    // The one start of the spinner in full-screen mode: it turns during the first showing only.
    startSpinnerAfter(kFirstSpinnerDelay);
}

void UILoading::OnEnable() {
    if (isFullScreen) {
        // With 4.2 remembered, the bar takes 4.2 s to reach 10.
        tweenSlider(10, engine::Preferences::GetFloat(kLoadingTimeKey, kDefaultLoadingTime));
        if (engine::Graphic* bg = background.get()) bg->transform()->setLocalPosition({0, 0, 0});
        // Only -1 starts the clock: a start time already running and the -2 left by the first Hide
        // are both kept, so later showings are not timed.
        if (loadingTime == -1) loadingTime = now();
    } else {
        startSpinnerAfter(kLightSpinnerDelay);
        // Off-screen: the game stays visible around the spinner.
        if (engine::Graphic* bg = background.get()) bg->transform()->setLocalPosition({10000, 10000, 0});
    }
}

void UILoading::OnDisable() {
    if (engine::Slider* s = slider.get()) {
        s->setValue(0);
        killTweensOf(s);
    }
    if (engine::Transform* spinner = loading.get()) spinner->sceneObject().SetActive(false);
    if (engine::RawImage* shot = screenshot.get()) {
        shot->sceneObject().SetActive(false);
        // Lets go of the captured picture, so the widget does not hold it while the screen is
        // hidden.
        shot->setTexture(nullptr);
    }
    if (engine::Graphic* bg = background.get()) {
        killTweensOf(bg);
        // Tweens are killed by target, so those on the transform need a call of their own.
        killTweensOf(bg->transform());
        // pictureArrived switches the background off; without this the next full-screen showing
        // would lack it.
        bg->setEnabled(true);
    }
    // This also cancels a start still waiting in startSpinnerAfter. Otherwise a light screen
    // hidden after 0.3 s would have its spinner switched on at 0.5 s, while hidden.
    if (engine::Transform* spinner = loading.get()) killTweensOf(spinner);
}

void UILoading::OnDestroy() {
    if (engine::Slider* s = slider.get(); s && labelListener_) s->onValueChanged()->RemoveListener(labelListener_);
}

void UILoading::showLabel(float value) {
    // The smallest whole number not below the value: 10.2 shows as "11%".
    if (engine::Text* label = sliderText.get()) label->setText(std::to_string(static_cast<long>(std::ceil(value))) + "%");
}

// ---- showing and hiding

void UILoading::Show(const std::string& tip, bool fullScreen) {
    UILoading* l = instance();
    if (!l) return;
    // The tip changes even when the screen is already up, whereas the mode below does not.
    if (engine::Text* label = l->TipsLabel.get()) label->setText(tip);
    engine::SceneObject& root = l->sceneObject();
    if (!root.activeInHierarchy()) {
        // Must be set before the activation, because OnEnable reads it to choose between the bar
        // and the spinner.
        l->isFullScreen = fullScreen;
        root.SetActive(true);
    }
    // Cancels a hide in progress; the bar's run to 100 that it started goes on.
    if (l->hiding_) {
        l->StopRoutine(l->hiding_);
        l->hiding_ = {};
    }
}

void UILoading::Hide() {
    UILoading* l = instance();
    if (!l || !IsLoading()) return;
    // An earlier hiding routine is stopped first, so that two never run side by side and hiding_
    // refers to the one that counts.
    if (l->hiding_) l->StopRoutine(l->hiding_);
    l->hiding_ = l->StartRoutine(l->hideRoutine());
}

bool UILoading::IsLoading() {
    UILoading* l = instance();
    // The root stays active until the hiding routine ends, so this is still true while the screen
    // is hiding.
    return l && l->sceneObject().activeInHierarchy();
}

engine::Routine UILoading::hideRoutine() {
    // True only while the first full-screen load is being timed. Shown at 1.5 s and hidden at 5.7
    // s, it stores 4.2; a load of 12 s stores nothing, but the -2 ends the timing all the same.
    if (loadingTime > -1) {
        const double elapsed = now() - loadingTime;
        if (elapsed < kLongestRememberedLoad) engine::Preferences::SetFloat(kLoadingTimeKey, static_cast<float>(elapsed));
        loadingTime = -2;
    }
    engine::Slider* s = slider.get();
    if (s && s->value() < 100) {
        // The creep to 10 (or a script's run) started earlier would write on after this run has reached
        // 100 and pull the bar back: the run to 100 is the bar's only tween from here on.
        killTweensOf(s);
        // The time left shrinks with the distance, which gives a steady 50 units a second: 2 s
        // from 0, 1.8 s from 10, 1 s from 50.
        tweenSlider(100, 2 - s->value() / 50);
    }
    while (true) {
        // A screen without a bar has nothing to wait for.
        s = slider.get();
        // The slider is fetched anew on each pass, as it may have been destroyed during the wait.
        // The test comes before the wait, so a bar already at 100 closes the screen without
        // waiting a frame.
        if (!s || s->value() >= 100) {
            // Deactivating ends this routine: nothing of it runs after this line.
            sceneObject().SetActive(false);
            co_return;
        }
        co_await engine::endOfFrame();
        // The light mode does not wait for the bar: the screen goes at the first end of frame.
        if (!isFullScreen) {
            sceneObject().SetActive(false);
            co_return;
        }
    }
}

void UILoading::ShowWithScreenShot(core::CallableRef callback, const std::string& tip, bool fullScreen) {
    // Checked here so that a missing screen raises its error in the caller and not later, inside
    // the hook.
    UILoading& l = require("ShowWithScreenShot");
    // A picture left from an earlier call would otherwise be part of the new capture.
    if (engine::RawImage* shot = l.screenshot.get()) shot->sceneObject().SetActive(false);
    // The capture answers once this frame has rendered; the hook removes itself on its one run.
    engine::Engine& engine = engine::Engine::instance();
    // The hook's number is known only once addHook returns, after the function has been built, so
    // the two share this integer: it is filled in below and read when the hook runs.
    auto hook = std::make_shared<int>(0);
    *hook = engine.addHook(engine::Engine::Phase::Render, [hook, callback, tip, fullScreen] {
        // Removed before anything else, so that an error in the steps below cannot leave the hook
        // in place to run again at the next frame.
        engine::Engine::instance().removeHook(*hook);
        pictureArrived(engine::Renderer::instance().render().toTexture(), tip, fullScreen);
        // Runs after the picture is up, so what the script tears down here is already covered. It
        // is called even when the screen has been destroyed in the meantime.
        if (callback) callback->call();
    });
}

void UILoading::pictureArrived(std::shared_ptr<engine::Texture> picture, const std::string& tip, bool fullScreen) {
    // Looked up again, because the screen may have gone between the request and the end of the
    // frame.
    UILoading* l = instance();
    if (!l) return;
    if (engine::RawImage* shot = l->screenshot.get()) {
        // Without a picture the widget keeps the texture it has.
        if (picture) shot->setTexture(std::move(picture));
        shot->sceneObject().SetActive(true);
    }
    Show(tip, fullScreen);
    // Asks the screen and not the argument: one that was already showing keeps its own mode,
    // whatever fullScreen says.
    if (l->isFullScreen) {
        if (engine::Text* label = l->TipsLabel.get()) label->setText(tip);
        // The still picture shows behind the bar and the tip.
        if (engine::Graphic* bg = l->background.get()) bg->setEnabled(false);
    }
}

// ---- the bar and the text

void UILoading::DoSlider(int start, int end, float seconds) {
    UILoading& l = require("DoSlider");
    engine::Slider* s = l.slider.get();
    if (!s) throw core::Error("UILoading.DoSlider: the loading screen has no slider");
    s->setValue(static_cast<float>(start));
    // A tween still running would write to the bar in turn with the new one, and the two would
    // pull it back and forth.
    l.killTweensOf(s);
    l.tweenSlider(static_cast<float>(end), seconds);
}

void UILoading::DoSlider(int end, float seconds) {
    UILoading& l = require("DoSlider");
    engine::Slider* s = l.slider.get();
    if (!s) throw core::Error("UILoading.DoSlider: the loading screen has no slider");
    // The bar sets out from where it stands: at 10, DoSlider(60, 2) covers 50 units in 2 s.
    l.killTweensOf(s);
    l.tweenSlider(static_cast<float>(end), seconds);
}

StringBuilder& UILoading::AppendText(const std::string& text) {
    UILoading& l = require("AppendText");
    sb()->Append(text);
    // The text is collected even when there is no widget to show it. Text that a script appends to
    // the returned builder itself appears only at the next AppendText.
    if (engine::Text* t = l.testText.get()) t->setText(sb()->ToString());
    return *sb();
}

// ---- tweens

void UILoading::tweenSlider(float end, float seconds) {
    // The slider is given as the tween's target, which is what lets killTweensOf stop it later.
    engine::Slider* s = slider.get();
    if (!s) return;
    // The value moves continuously: no snapping to whole numbers.
    engine::Tweens::to<float>(s, [s] { return s->value(); }, [s](const float& v) { s->setValue(v); }, end, seconds);
}

void UILoading::startSpinnerAfter(float delay) {
    engine::Transform* spinner = loading.get();
    if (!spinner) return;
    // A zero-length tween of the spinner's x scale to 1, delayed: killing the spinner's tweens cancels it.
    core::Weak<UILoading> self(this);
    engine::TransformTweens::scaleX(spinner, 1.f, 0.f)->setDelay(delay).onComplete([self] {
        // The screen may be destroyed during the delay, hence the weak reference.
        if (UILoading* l = self.get()) l->startSpinner();
    });
}

void UILoading::startSpinner() {
    engine::Transform* spinner = loading.get();
    if (!spinner) return;
    // Each start begins upright. The loop below then adds 3 degrees every 0.01 s, which is 300
    // degrees a second or one full turn in 1.2 s.
    spinner->setLocalRotation(core::Quaternion::identity());
    spinner->sceneObject().SetActive(true);
    // +3 degrees about z every 0.01 s, each step on top of the last, until killed.
    engine::TransformTweens::localRotate(spinner, {0, 0, kSpinnerStepDegrees}, kSpinnerStepSeconds)
        ->setRelative()
        .setEase(engine::Ease::Linear)
        .setLoops(engine::Tween::kEndless, engine::LoopType::Incremental);
}

void UILoading::killTweensOf(core::Object* target) { engine::Tweens::kill(target); }

// ---- scripts

static const core::Registration registration([](core::TypeRegistry& r) {
    using engine::Graphic;
    using engine::RawImage;
    using engine::Slider;
    using engine::Text;
    using engine::Transform;
    // The widgets are held weakly, so each is offered through a getter and a setter that convert
    // from and to a plain pointer; a widget that is gone reads as null. The two DoSlider entries
    // share a name and differ in their number of arguments.
    core::ClassBuilder<UILoading>(r, "UILoading")
        .base<engine::Behaviour>()
        .constructor<>()
        .property("screenshot", +[](UILoading& l) { return l.screenshot.get(); },
                  +[](UILoading& l, RawImage* w) { l.screenshot = core::Weak<RawImage>(w); })
        .property("background", +[](UILoading& l) { return l.background.get(); },
                  +[](UILoading& l, Graphic* w) { l.background = core::Weak<Graphic>(w); })
        .property("loading", +[](UILoading& l) { return l.loading.get(); },
                  +[](UILoading& l, Transform* w) { l.loading = core::Weak<Transform>(w); })
        .property("TipsLabel", +[](UILoading& l) { return l.TipsLabel.get(); },
                  +[](UILoading& l, Text* w) { l.TipsLabel = core::Weak<Text>(w); })
        .property("slider", +[](UILoading& l) { return l.slider.get(); },
                  +[](UILoading& l, Slider* w) { l.slider = core::Weak<Slider>(w); })
        .property("sliderText", +[](UILoading& l) { return l.sliderText.get(); },
                  +[](UILoading& l, Text* w) { l.sliderText = core::Weak<Text>(w); })
        .property("testText", +[](UILoading& l) { return l.testText.get(); },
                  +[](UILoading& l, Text* w) { l.testText = core::Weak<Text>(w); })
        .field("isFullScreen", &UILoading::isFullScreen)
        .field("loadingTime", &UILoading::loadingTime)
        .staticProperty("instance", +[] { return UILoading::instance(); })
        .staticProperty("sb", +[] { return UILoading::sb(); })
        .staticMethod("Show", +[](std::string tip, bool fullScreen) { UILoading::Show(tip, fullScreen); })
        .staticMethod("ShowWithScreenShot", +[](core::CallableRef callback, std::string tip, bool fullScreen) {
            UILoading::ShowWithScreenShot(std::move(callback), tip, fullScreen);
        })
        .staticMethod("Hide", +[] { UILoading::Hide(); })
        .staticMethod("IsLoading", +[] { return UILoading::IsLoading(); })
        .staticMethod("DoSlider", +[](int start, int end, float seconds) { UILoading::DoSlider(start, end, seconds); })
        .staticMethod("DoSlider", +[](int end, float seconds) { UILoading::DoSlider(end, seconds); })
        .staticMethod("AppendText", +[](std::string text) { return &UILoading::AppendText(text); });
});

} // namespace hearth::ui
