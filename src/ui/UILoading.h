#pragma once
// The game's one loading screen, a behaviour on the root of its widget tree (laid out in a prefab). Scripts
// show it before a slow step and hide it when the step ends:
//
//   UILoading.Show("loading...", true)   -- full screen: background, a bar that creeps to 10 %, the tip
//   UILoading.Show("", false)            -- light: the game stays visible, a spinner after 0.5 s
//   UILoading.Hide()                     -- the bar runs to 100 %, then the screen goes
//
// The bar is driven by time, not by measured progress: showing full screen runs it to 10 over the remembered
// length of the first full-screen load (the preference "loadingTime", 3 s until one was measured). The first
// showing, from the moment the component is made (its root is active when its scene loads) to the first
// Hide, is that measured load: a length under 10 s is remembered.
//
// States: hidden (root inactive), showing (full screen or light, fixed when it shows), hiding (the hiding
// routine runs). Hiding makes the run to 100 the bar's only tween (a creep still under way would otherwise
// pull it back once the run ends). Show while hiding cancels the hiding: the bar still runs on to 100 and
// stays there until the next Hide. Hide while hidden does nothing; Hide while hiding starts it afresh.
//
// ShowWithScreenShot first captures the screen as it is at the end of the frame (after rendering) and
// shows that still picture under the loading screen, so a scene can be torn down behind it unseen.
#include <memory>
#include <string>

#include "core/Callable.h"
#include "core/Weak.h"
#include "engine/object/Behaviour.h"

namespace hearth::engine {
class Graphic;
class RawImage;
class Slider;
class Text;
class Texture;
class Transform;
} // namespace hearth::engine

namespace hearth::ui {

class StringBuilder;

class UILoading : public engine::Behaviour {
public:
    static constexpr const char* kLoadingTimeKey = "loadingTime";
    static constexpr float kDefaultLoadingTime = 3;
    static constexpr float kLongestRememberedLoad = 10; // seconds; a longer first load is not remembered
    static constexpr float kLightSpinnerDelay = 0.5f;
    static constexpr float kFirstSpinnerDelay = 0.1f;
    static constexpr float kSpinnerStepDegrees = 3;
    static constexpr float kSpinnerStepSeconds = 0.01f;
    static constexpr const char* kThaiTip = "กำลังโหลด";
    static constexpr const char* kTip = "loading...";
    // AppInfo::language of the Thai texts.
    static constexpr int kThaiLanguage = 3;

    // The widgets, set by the prefab (or by scripts).
    core::Weak<engine::RawImage> screenshot;
    core::Weak<engine::Graphic> background;
    core::Weak<engine::Transform> loading; // the spinner
    core::Weak<engine::Text> TipsLabel;
    core::Weak<engine::Slider> slider;     // range 0..100
    core::Weak<engine::Text> sliderText;
    core::Weak<engine::Text> testText;
    bool isFullScreen = true;
    // -1: no full-screen showing timed yet; a start time (seconds) while the first one is timed; -2 after.
    double loadingTime = -1;

    // The component in use: the last one made, while it lives.
    static UILoading* instance();
    // The text AppendText collects into; made empty at start and never cleared.
    static const std::shared_ptr<StringBuilder>& sb();

    // Without a loading screen Show and Hide do nothing and IsLoading is false; the others throw core::Error.
    static void Show(const std::string& tip, bool fullScreen);
    static void ShowWithScreenShot(core::CallableRef callback, const std::string& tip, bool fullScreen);
    static void Hide();
    static bool IsLoading();
    static void DoSlider(int start, int end, float seconds);
    static void DoSlider(int end, float seconds);
    static StringBuilder& AppendText(const std::string& text);

    // The present time the first load is timed with, in seconds: the engine's real time since start (which
    // a run with a fixed frame time simulates).
    static double now();
    // Whether the hiding routine runs.
    bool hiding() const;

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Routine hideRoutine();
    // Takes the picture shown under the loading screen, then shows it (a routine-free step at the end of the
    // frame: the screen may be hidden, and a hidden screen runs no routines).
    static void pictureArrived(std::shared_ptr<engine::Texture> picture, const std::string& tip, bool fullScreen);
    void showLabel(float value);
    // Tweens of the bar, the spinner and the background.
    void tweenSlider(float end, float seconds);
    void startSpinnerAfter(float delay);
    void startSpinner();
    void killTweensOf(core::Object* target);

    engine::RoutineHandle hiding_;
    core::CallableRef labelListener_;
};

} // namespace hearth::ui
