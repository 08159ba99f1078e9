// The loading screen in game time: showing full screen and light, the bar's creep, the first load timed into
// the preference, the hiding routine, Show and Hide at awkward moments, the screenshot variant, and the
// picture it draws (the bar's fill, the Thai tip).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

#include "core/Error.h"
#include "engine/asset/Font.h"
#include "engine/asset/Texture.h"
#include "engine/object/Engine.h"
#include "engine/object/LifeCycle.h"
#include "engine/object/Time.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Screen.h"
#include "engine/render/Renderer.h"
#include "engine/render/RendererText.h"
#include "engine/scene/Instantiator.h"
#include "engine/scene/PrefabLoader.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "host/AppInfo.h"
#include "ui/StringBuilder.h"
#include "ui/UILoading.h"

using namespace hearth;
using namespace hearth::engine;
using hearth::ui::UILoading;

namespace {

// Fifty frames a second. A wait can be off by a frame, so tolerances below are given in terms of
// this step or leave room for it.
constexpr double kDt = 0.02;

// Read as binary to keep the bytes as they are. A file that can't be opened gives an empty string,
// not an error.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The ease the bar's tweens run with (the tween engine's default, out-quad).
float outQuad(float t) { return 1 - (1 - t) * (1 - t); }

// The loading screen is reached through a static instance, so a test works with one screen at a
// time and the engine has to be reset before another case makes its own.
class UILoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("uiloading-" + std::to_string(::getpid()));
        // The language is global to the process, so the value found here is put back in TearDown.
        language = host::AppInfo::language;
        host::AppInfo::language = 2;
        start();
    }
    // Shared by SetUp and restart. Both sizes are set alike because the picture tests name pixels
    // of an 800 by 600 screen.
    void start() {
        Preferences::open(dir.string());
        Screen::setSize(800, 600);
        RectTransform::setScreenSize({800, 600});
    }
    // A fresh engine and preferences, for the next case of a table.
    void restart() {
        // The old screen goes first, then the stored preferences, so that a length remembered in
        // one case can't shorten the bar's creep in the next.
        Engine::instance().reset();
        std::filesystem::remove_all(dir);
        start();
    }
    void TearDown() override {
        Engine::instance().reset();
        std::filesystem::remove_all(dir);
        host::AppInfo::language = language;
    }
    // The loading screen as its scene brings it: active, so it shows full screen from the start.
    UILoading* make() {
        const auto path = std::filesystem::path(HEARTH_SOURCE_DIR) / "tests/games/ui_loading/bundles/ui/loading.prefab";
        SceneObject* root = Instantiator::place(PrefabLoader::buildTree(readFile(path), "prefab loading"), nullptr);
        return root->GetComponent<UILoading>();
    }
    // Time is rounded to whole frames: 1.5 s is 75 of them. Rounding rather than cutting off
    // matters because a quotient just below a whole number would lose a frame. Zero seconds run
    // nothing.
    static void run(double seconds) {
        for (int n = static_cast<int>(std::lround(seconds / kDt)); n > 0; --n) Engine::instance().tick(kDt);
    }
    // Runs frames until the screen is hidden, at most `limit` seconds; the game time it took.
    static double runUntilHidden(double limit) {
        // A return value near the limit may mean that the screen is still up, so callers check
        // IsLoading afterwards.
        const double t0 = Time::time;
        while (UILoading::IsLoading() && Time::time - t0 < limit) Engine::instance().tick(kDt);
        return Time::time - t0;
    }
    // This and the two helpers below dereference without a check and need a living screen.
    static UILoading& l() { return *UILoading::instance(); }
    static Slider& bar() { return *l().slider.get(); }
    static SceneObject& spinner() { return l().loading.get()->sceneObject(); }
    // A hidden screen, its first (timed) showing over.
    UILoading* makeHidden() {
        UILoading* u = make();
        run(kDt); // its first frame: the tip is set, the spinner's first start is due
        // With the bar full, Hide has nothing to wait for and ends within the call; otherwise the
        // bar would first run up to 100.
        bar().setValue(100);
        UILoading::Hide();
        EXPECT_FALSE(UILoading::IsLoading());
        return u;
    }

    std::filesystem::path dir;
    int language = 0;
};

} // namespace

TEST_F(UILoadingTest, TheFirstShowingIsFullScreenAndTheBarCreepsToTenOverTheRememberedLength) {
    UILoading* u = make();
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(UILoading::instance(), u);
    EXPECT_TRUE(UILoading::IsLoading());
    EXPECT_TRUE(u->isFullScreen);
    EXPECT_EQ(u->loadingTime, 0) << "the first full-screen showing is timed from the present time";
    EXPECT_EQ(u->sliderText.get()->text(), "0%");
    // The origin means full screen. Light mode instead moves the background far outside the
    // picture.
    EXPECT_EQ(u->background.get()->transform()->localPosition(), (core::Vector3{0, 0, 0}));

    // No remembered length yet: 3 s to reach 10.
    run(1.5);
    // Half of the 3 s gives outQuad(0.5) = 0.75, so the bar stands near 7.5, not 5.
    EXPECT_NEAR(bar().value(), 10 * outQuad(0.5f), 0.1);
    // 3.1 s in all, just past the end of the creep, so the value must rest at exactly 10.
    run(1.6);
    EXPECT_FLOAT_EQ(bar().value(), 10);
    EXPECT_EQ(u->sliderText.get()->text(), "10%");
    EXPECT_EQ(u->TipsLabel.get()->text(), "loading...");
}

TEST_F(UILoadingTest, TheTipFollowsTheLanguageAndTheSpinnerTurnsAfterATenthOfASecond) {
    // Set before the screen is made, as the tip is chosen by its first frame.
    host::AppInfo::language = UILoading::kThaiLanguage;
    UILoading* u = make();
    run(kDt);
    EXPECT_EQ(u->TipsLabel.get()->text(), "กำลังโหลด");
    EXPECT_FALSE(spinner().activeSelf());
    run(0.1);
    ASSERT_TRUE(spinner().activeSelf()) << "the spinner shows 0.1 s after the first frame";
    // 300 degrees a second, in steps adding to the last, without end.
    const float z0 = u->loading.get()->localEulerAngles().z;
    run(0.3);
    // Adding 360 before taking the remainder keeps the difference positive when the angle has
    // wrapped. 0.3 s at 300 degrees a second is 90, and the tolerance of 6 is one frame's turn.
    const float turned = std::fmod(u->loading.get()->localEulerAngles().z - z0 + 360.f, 360.f);
    EXPECT_NEAR(turned, 90, 6);
    run(0.6);
    const float later = std::fmod(u->loading.get()->localEulerAngles().z - z0 + 360.f, 360.f);
    // Another 0.6 s adds 180 degrees, so 270 are expected: the turning did not stop at the end of
    // a step.
    EXPECT_NEAR(later, std::fmod(90 + 180, 360), 6) << "still turning";
}

TEST_F(UILoadingTest, TheLabelShowsTheCeilingOfTheValue) {
    make();
    struct Case {
        float value;
        const char* label;
    } cases[] = {{10.2f, "11%"}, {10, "10%"}, {0.01f, "1%"}, {99.5f, "100%"}, {0, "0%"}};
    for (const Case& c : cases) {
        // The value is set directly and the label read without a frame, so the label must follow
        // the slider's own change. 99.5 already reads 100% though the bar is not full.
        bar().setValue(c.value);
        EXPECT_EQ(l().sliderText.get()->text(), c.label) << c.value;
    }
}

TEST_F(UILoadingTest, TheFirstLoadIsRememberedWhenShorterThanTenSeconds) {
    struct Case {
        double load;
        float before; // the preference before the run; 0: none
        float after;
    } cases[] = {{4.2, 0, 4.2f}, {12, 0, 3}, {12, 5, 5}, {1, 5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.load);
        // Stored before the screen is made, so its first showing finds the length there.
        if (c.before > 0) Preferences::SetFloat(UILoading::kLoadingTimeKey, c.before);
        make();
        run(c.load);
        UILoading::Hide();
        // The value -2 marks the timing as over. It must survive the second showing too, or a
        // later load would be timed.
        EXPECT_EQ(l().loadingTime, -2) << "no later showing is timed";
        // The default of 3 stands for no stored length, which is how the case of 12 s without a
        // preference comes to expect 3.
        EXPECT_NEAR(Preferences::GetFloat(UILoading::kLoadingTimeKey, 3), c.after, 1e-3);
        runUntilHidden(3);
        ASSERT_FALSE(UILoading::IsLoading());

        // The next full-screen showing runs the bar to 10 over the remembered length, untimed.
        UILoading::Show("next", true);
        EXPECT_EQ(l().loadingTime, -2);
        // Half the remembered length must again give about 7.5. For 4.2 s that is after 2.1 s; a
        // bar still using 3 s would be further along.
        run(c.after / 2);
        EXPECT_NEAR(bar().value(), 10 * outQuad(0.5f), 0.1);
        restart();
    }
}

TEST_F(UILoadingTest, HidingRunsTheBarToFullQuicklyThenTheScreenGoes) {
    struct Case {
        double shownFor;
        float from;       // the bar when Hide is called (10 after 3 s)
        double hideTakes; // 2 - from / 50
    } cases[] = {{0, 0, 2}, {3.2, 10, 1.8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownFor);
        UILoading* u = make();
        run(c.shownFor);
        EXPECT_NEAR(bar().value(), c.from, 1e-4);
        UILoading::Hide();
        EXPECT_TRUE(u->hiding());
        run(c.hideTakes - 0.1);
        EXPECT_TRUE(UILoading::IsLoading()) << "the bar is not full yet";
        // 0.1 s before the end of a 2 s run, the share is 0.95 and the ease gives 0.9975, so the
        // bar stands near 99.75. The ease starts anew from the value the bar had when Hide was
        // called.
        EXPECT_NEAR(bar().value(), c.from + (100 - c.from) * outQuad(static_cast<float>(1 - 0.1 / c.hideTakes)), 0.2);
        // The helper counts from its own start, so the time already run is added to compare the
        // whole.
        const double took = runUntilHidden(1) + c.hideTakes - 0.1;
        EXPECT_FALSE(UILoading::IsLoading());
        EXPECT_NEAR(took, c.hideTakes, 2 * kDt);
        // Hidden: the bar back at 0, the spinner and the screenshot hidden.
        EXPECT_EQ(bar().value(), 0);
        EXPECT_EQ(u->sliderText.get()->text(), "0%");
        EXPECT_FALSE(spinner().activeSelf());
        EXPECT_FALSE(u->screenshot.get()->sceneObject().activeSelf());
        restart();
    }
}

TEST_F(UILoadingTest, HideWithAFullBarHidesWithinTheCallAndHideWhileHiddenDoesNothing) {
    makeHidden();
    EXPECT_FALSE(l().hiding());
    UILoading::Hide();
    // Gives a hiding routine started by mistake time to move the bar.
    run(0.5);
    EXPECT_FALSE(UILoading::IsLoading());
    EXPECT_EQ(bar().value(), 0) << "nothing started while hidden";
}

TEST_F(UILoadingTest, HideTwiceStartsTheHidingAfreshAndStillEndsHidden) {
    make();
    UILoading::Hide();
    run(1);
    // Read before the screen goes, because hiding puts the bar back to 0.
    const float halfway = bar().value();
    UILoading::Hide();
    EXPECT_TRUE(l().hiding());
    EXPECT_TRUE(UILoading::IsLoading());
    // The second Hide starts from a partly filled bar, so it needs less than 2 s; the limit leaves
    // ample room.
    runUntilHidden(4);
    EXPECT_FALSE(UILoading::IsLoading());
    EXPECT_GT(halfway, 0);
    EXPECT_FALSE(l().hiding());
}

TEST_F(UILoadingTest, ShowWhileHidingKeepsTheScreenAtFullUntilTheNextHide) {
    make();
    UILoading::Hide();
    run(0.5);
    // Show stops the routine that would hide the screen but not the bar's tween, and its light
    // mode request is ignored because a showing is already under way.
    UILoading::Show("still here", false);
    EXPECT_FALSE(l().hiding());
    EXPECT_TRUE(l().isFullScreen) << "the mode of the current showing stays";
    EXPECT_EQ(l().TipsLabel.get()->text(), "still here");
    // Longer than what is left of the 2 s run, so a routine still alive would have hidden the
    // screen by now.
    run(3);
    EXPECT_TRUE(UILoading::IsLoading());
    EXPECT_FLOAT_EQ(bar().value(), 100) << "the bar's run to 100 went on";
    EXPECT_EQ(l().sliderText.get()->text(), "100%");
    UILoading::Hide();
    EXPECT_FALSE(UILoading::IsLoading()) << "at 100 the screen goes within the call";
}

TEST_F(UILoadingTest, ShowTwiceChangesTheTipButNotTheMode) {
    makeHidden();
    UILoading::Show("first", false);
    // The mode is settled by the call that opens the showing; asking for full screen here has no
    // effect beyond the tip.
    UILoading::Show("second", true);
    EXPECT_FALSE(l().isFullScreen);
    EXPECT_EQ(l().TipsLabel.get()->text(), "second");
}

TEST_F(UILoadingTest, LightModeShowsTheSpinnerAfterHalfASecondAndHidesAtTheEndOfTheFrame) {
    UILoading* u = makeHidden();
    run(0.2); // the first-frame spinner start has long been cancelled
    UILoading::Show("", false);
    // In light mode the background is moved out of sight, not disabled, so the position tells the
    // modes apart.
    EXPECT_EQ(u->background.get()->transform()->localPosition(), (core::Vector3{10000, 10000, 0}));
    // 0.44 s and then 0.54 s lie on either side of the half second, with a frame or two to spare.
    run(0.44);
    EXPECT_FALSE(spinner().activeSelf());
    run(0.1);
    EXPECT_TRUE(spinner().activeSelf());
    UILoading::Hide();
    // The bar is not run to full in light mode, but the screen still stays until the current frame
    // is over.
    EXPECT_TRUE(UILoading::IsLoading());
    run(kDt);
    EXPECT_FALSE(UILoading::IsLoading()) << "light mode goes at the end of the frame";
    EXPECT_FALSE(spinner().activeSelf());
}

TEST_F(UILoadingTest, LightModeShownAndHiddenWithinHalfASecondNeverShowsTheSpinner) {
    makeHidden();
    run(0.2);
    UILoading::Show("", false);
    run(0.3);
    UILoading::Hide();
    bool seen = false;
    // A second's worth of frames, well beyond the half-second delay, looked at one by one because
    // a spinner shown briefly would be missed by a single check at the end.
    for (int i = 0; i < 50; ++i) {
        run(kDt);
        seen = seen || spinner().activeSelf();
    }
    EXPECT_FALSE(UILoading::IsLoading());
    EXPECT_FALSE(seen) << "the delayed start was cancelled with the spinner's tweens";
}

TEST_F(UILoadingTest, DoSliderSetsKillsAndTweens) {
    make();
    // With three arguments the bar jumps to the first value at once, then runs to the second in
    // the given seconds.
    UILoading::DoSlider(20, 60, 1);
    EXPECT_FLOAT_EQ(bar().value(), 20);
    run(1.02);
    EXPECT_FLOAT_EQ(bar().value(), 60) << "the creep to 10 was killed";
    UILoading::DoSlider(0, 100, 10);
    run(0.2);
    // With two arguments the run starts from wherever the bar is.
    UILoading::DoSlider(30, 0.4f);
    // After 1.2 s the slow run would stand near 22.6, as outQuad(0.12) is 0.2256, so a bar resting
    // at 30 shows that it is gone.
    run(1);
    EXPECT_FLOAT_EQ(bar().value(), 30) << "the slow run was killed";
}

TEST_F(UILoadingTest, AppendTextCollectsIntoOneBuilder) {
    make();
    ui::StringBuilder& a = UILoading::AppendText("a");
    ui::StringBuilder& b = UILoading::AppendText("b");
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(&a, UILoading::sb().get());
    EXPECT_EQ(l().testText.get()->text(), a.ToString());
    // The end alone is compared, because the builder is shared and may already hold text from
    // before this test.
    EXPECT_EQ(a.ToString().substr(a.ToString().size() - 2), "ab");
}

TEST_F(UILoadingTest, WithoutAScreenShowAndHideDoNothingAndTheOthersFail) {
    EXPECT_EQ(UILoading::instance(), nullptr);
    // Show and Hide may be called before a screen exists. The calls further down have to act on
    // one or hand something back, so they throw.
    UILoading::Show("x", true);
    UILoading::Hide();
    EXPECT_FALSE(UILoading::IsLoading());
    EXPECT_THROW(UILoading::DoSlider(1, 2), core::Error);
    EXPECT_THROW(UILoading::DoSlider(0, 1, 2), core::Error);
    EXPECT_THROW(UILoading::AppendText("x"), core::Error);
    EXPECT_THROW(UILoading::ShowWithScreenShot(nullptr, "x", true), core::Error);
    // A screen that was destroyed is no screen.
    make();
    LifeCycle::Destroy(&l().sceneObject());
    // Destroy takes effect with the frame, so one must run before the screen counts as gone.
    run(kDt);
    EXPECT_FALSE(UILoading::IsLoading());
    EXPECT_THROW(UILoading::DoSlider(1, 2), core::Error);
}

namespace {

// A full-screen canvas under the loading screen, filled with one colour: the game's own screen.
void gameScreen(core::Color c) {
    SceneObject* canvas = SceneObject::New("Game");
    canvas->AddComponent<Canvas>();
    SceneObject* fill = SceneObject::New("Fill");
    auto* rt = fill->AddComponent<RectTransform>();
    rt->SetParent(canvas->transform(), false);
    // Anchors and pivot all sit in the corner at 0, 0, so the size is in plain pixels and the fill
    // covers the screen exactly.
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({0, 0});
    rt->setPivot({0, 0});
    rt->setSizeDelta({800, 600});
    rt->setAnchoredPosition({0, 0});
    fill->AddComponent<Image>()->setColor(c);
}

// Alpha is not compared. The 0.02 allows about five steps of an 8-bit channel.
void expectColor(core::Color have, core::Color want, const char* where) {
    EXPECT_NEAR(have.r, want.r, 0.02) << where;
    EXPECT_NEAR(have.g, want.g, 0.02) << where;
    EXPECT_NEAR(have.b, want.b, 0.02) << where;
}

// Writes the picture where a person can look at it. Callers do this before checking pixels, so it
// is there when a check fails.
void keep(const Texture& picture, const std::string& name) {
    const auto dir = std::filesystem::path(HEARTH_BINARY_DIR) / "test-artefacts";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / (name + ".png"), std::ios::binary) << picture.encodePng();
}

// Columns with ink, counted from the first of them: in a frame (light pixels in a screen rectangle) and in a
// laid-out text block (coverage above half).
std::set<int> inkColumns(const RendererFrame& f, int x0, int y0, int x1, int y1) {
    // The right and lower limits are exclusive. Red above 0.6 separates the light letters from the
    // dark background, whose red is 0.1.
    std::set<int> cols;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (f.pixelAtScreen(x, y).r > 0.6f) cols.insert(x);
    std::set<int> out;
    // Shifting to the first inked column compares shapes regardless of where the text sits. With
    // no ink the loop does not run, so begin() is not dereferenced on an empty set.
    for (int c : cols) out.insert(c - *cols.begin());
    return out;
}

std::set<int> inkColumns(const Texture& block) {
    std::set<int> cols;
    // Reads the fourth byte of a pixel, its alpha. 153 is 0.6 of 255, the same threshold as for
    // the frame, so the two sets can be compared.
    for (int y = 0; y < block.height(); ++y)
        for (int x = 0; x < block.width(); ++x)
            if (block.pixels()[(static_cast<std::size_t>(y) * block.width() + x) * 4 + 3] > 153) cols.insert(x);
    std::set<int> out;
    for (int c : cols) out.insert(c - *cols.begin());
    return out;
}

// Columns in one set and not in the other.
std::size_t differing(const std::set<int>& a, const std::set<int>& b) {
    // Counts in both directions, so missing and surplus columns weigh alike: {0, 1, 2} against {0,
    // 2, 5} gives 2.
    std::size_t n = 0;
    for (int c : a) n += b.count(c) ? 0 : 1;
    for (int c : b) n += a.count(c) ? 0 : 1;
    return n;
}

} // namespace

TEST_F(UILoadingTest, TheScreenshotVariantShowsTheCapturedScreenUnderTheBar) {
    const core::Color red{1, 0, 0, 1};
    // The red screen is placed first and the loading screen hidden over it, so the capture can
    // contain nothing but red.
    gameScreen(red);
    UILoading* u = makeHidden();
    int calls = 0;
    bool showingAtCall = false;
    auto done = std::make_shared<core::NativeCallable>([&](const core::Values& args) {
        ++calls;
        // Noted inside the call, since the order is the point: the loading screen must already be
        // up when the function runs, and it gets no arguments.
        showingAtCall = UILoading::IsLoading() && args.empty();
        return core::Values{};
    });
    UILoading::ShowWithScreenShot(done, "tip", true);
    EXPECT_EQ(calls, 0) << "the picture comes at the end of the frame";
    EXPECT_FALSE(UILoading::IsLoading());

    // The capture needs a finished frame, so the picture, the showing and the function call all
    // come with this one.
    run(kDt);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(showingAtCall);
    RawImage* shot = u->screenshot.get();
    ASSERT_TRUE(shot->sceneObject().activeSelf());
    ASSERT_TRUE(shot->texture());
    EXPECT_EQ(shot->texture()->width(), 800);
    EXPECT_EQ(shot->texture()->height(), 600);
    expectColor(shot->texture()->getPixel(400, 300), red, "the captured game screen");
    // The background would cover the picture, so it is switched off for this showing and has to
    // come back on hiding.
    EXPECT_FALSE(u->background.get()->enabled());
    EXPECT_EQ(u->TipsLabel.get()->text(), "tip");

    // Where the background was, the still picture shows; the bar is drawn over it.
    const RendererFrame& f = Renderer::instance().render();
    keep(*f.toTexture(), "loading-screenshot-variant");
    // This point lies outside the bar and would have the background's colour if the picture were
    // not shown.
    expectColor(f.pixelAtScreen(50, 550), red, "the picture behind the loading screen");
    expectColor(f.pixelAtScreen(690, 110), {0.3f, 0.3f, 0.3f, 1}, "the bar over the picture");
    // Twenty-five more frames, to catch a capture that repeats.
    run(0.5);
    EXPECT_EQ(calls, 1) << "one capture, one answer";

    // Hidden again: the picture is dropped and the background comes back.
    bar().setValue(100);
    UILoading::Hide();
    EXPECT_FALSE(UILoading::IsLoading());
    EXPECT_FALSE(shot->texture());
    EXPECT_TRUE(u->background.get()->enabled());
}

TEST_F(UILoadingTest, ThePictureShowsTheBarsFillAndTheThaiTip) {
    host::AppInfo::language = UILoading::kThaiLanguage;
    make();
    run(kDt);
    // Equal ends and no duration pin the bar at 37 and stop the creep towards 10, which would
    // otherwise move the edge being measured.
    UILoading::DoSlider(37, 37, 0);
    run(kDt);
    ASSERT_NEAR(bar().value(), 37, 1e-4);
    const RendererFrame& f = Renderer::instance().render();
    keep(*f.toTexture(), "loading-screen-thai");

    // The bar spans x 100..700 at y 100..120; its fill reaches 37 % of it, to x 322.
    const core::Color green{0, 1, 0, 1}, grey{0.3f, 0.3f, 0.3f, 1}, back{0.1f, 0.1f, 0.3f, 1};
    expectColor(f.pixelAtScreen(102, 110), green, "the fill's start");
    // 320 and 324 lie two pixels on either side of the edge at 100 + 0.37 * 600 = 322.
    expectColor(f.pixelAtScreen(320, 110), green, "the fill's end");
    expectColor(f.pixelAtScreen(324, 110), grey, "past the fill");
    expectColor(f.pixelAtScreen(698, 110), grey, "the bar's end");
    expectColor(f.pixelAtScreen(50, 50), back, "the background");

    // The tip (in 100..700 x 200..260) has ink where the Thai letters are, not where DejaVu's boxes would be.
    RendererTextStyle style;
    // The columns can match the drawn tip just when this size and the label's agree, so a change
    // to the label's size has to be made here too.
    style.size = 40;
    core::Vector2 size;
    const auto letters = RendererText::render("กำลังโหลด", style, size);
    // Without the fallback font the same text comes out as boxes, which gives a picture of the
    // failure to compare against.
    style.fallback = false;
    const auto boxes = RendererText::render("กำลังโหลด", style, size);
    ASSERT_TRUE(letters && boxes);
    const std::set<int> want = inkColumns(*letters), wrong = inkColumns(*boxes);
    // Guards the test itself: if both renderings had nearly the same columns, the two comparisons
    // at the end would prove nothing.
    ASSERT_GT(differing(want, wrong), want.size() / 4) << "the letters and the boxes look alike";
    const std::set<int> drawn = inkColumns(f, 100, 200, 700, 260);
    ASSERT_FALSE(drawn.empty()) << "the tip drew nothing";
    // Up to a twentieth of the columns may differ, for soft edges placed differently in the frame.
    // The next check demands a clear distance from the boxes, five times as much.
    EXPECT_LE(differing(drawn, want), want.size() / 20) << "the tip is not the Thai letters";
    EXPECT_GT(differing(drawn, wrong), want.size() / 4) << "the tip is drawn as boxes";
}
