// The utility service's screen and text members: screen points in the root canvas (overlay, scaled, seen
// through a camera; found, kept and replaced), and a text's width as the sum of its characters' advances.
#include <gtest/gtest.h>

#include "core/Error.h"
#include "engine/asset/Font.h"
#include "engine/object/Engine.h"
#include "engine/object/LifeCycle.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "res/util/Util.h"

using namespace hearth;
using res::Util;

namespace {

// Fixes the screen at 800 by 600, so its centre is (400, 300) in each test. Util::canvas is static
// and outlives a test, so it is emptied on both sides to keep a canvas from one test out of the
// next.
class UtilScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Screen::setSize(800, 600);
        // The layout keeps its own screen size, which has to agree with the one set on Screen.
        engine::RectTransform::setScreenSize({800, 600});
        Util::canvas = {};
    }
    void TearDown() override {
        Util::canvas = {};
        engine::Engine::instance().reset();
    }
    engine::Canvas* makeCanvas(const char* name) {
        engine::SceneObject* o = engine::SceneObject::New(name);
        return o->AddComponent<engine::Canvas>();
    }
    void tick() { engine::Engine::instance().tick(0.02); }
};

void expectNear(core::Vector2 got, core::Vector2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3);
    EXPECT_NEAR(got.y, want.y, 1e-3);
}

// The local origin is the canvas centre, so a point is its offset from (400, 300) divided by the
// scale factor.
TEST_F(UtilScreenTest, ScreenPointsLandInTheRootCanvasAroundItsCentre) {
    engine::Canvas* canvas = makeCanvas("UIRoot");
    tick();
    struct Case {
        core::Vector2 screen, local;
    };
    // For example (100, 450) lies 300 left of the centre and 150 above it, giving (-300, 150).
    const Case plain[] = {{{400, 300}, {0, 0}}, {{0, 0}, {-400, -300}}, {{800, 600}, {400, 300}}, {{100, 450}, {-300, 150}}};
    for (const Case& c : plain) expectNear(Util::ScreenToUIPoint(c.screen), c.local);
    // Twice the scale: half as many canvas units a pixel.
    canvas->setScaleFactor(2);
    tick();
    // (600, 450) is (200, 150) from the centre, and halved that is (100, 75).
    const Case scaled[] = {{{400, 300}, {0, 0}}, {{0, 0}, {-200, -150}}, {{600, 450}, {100, 75}}};
    for (const Case& c : scaled) expectNear(Util::ScreenToUIPoint(c.screen), c.local);
}

// The camera is moved off the origin and the plane set 20 away, yet 60 pixels from the centre
// still give 60 units: neither setting may leak into the result.
TEST_F(UtilScreenTest, ACameraCanvasIsSeenThroughItsCamera) {
    engine::SceneObject* camObject = engine::SceneObject::New("Main Camera");
    camObject->transform()->setPosition({3, 2, -10});
    engine::Camera* cam = camObject->AddComponent<engine::Camera>();
    engine::Canvas* canvas = makeCanvas("UIRoot");
    canvas->setRenderMode(engine::Canvas::RenderMode::ScreenSpaceCamera);
    canvas->setWorldCamera(cam);
    canvas->setPlaneDistance(20);
    tick();
    expectNear(Util::ScreenToUIPoint({400, 300}), {0, 0});
    expectNear(Util::ScreenToUIPoint({460, 360}), {60, 60});
}

// Follows the kept canvas through its life: looked up by name at first use, reused while it lives,
// replaceable from outside, and looked up again once destroyed.
TEST_F(UtilScreenTest, TheCanvasIsFoundOnceKeptReplacedAndFoundAgainWhenGone) {
    EXPECT_THROW(Util::ScreenToUIPoint({0, 0}), core::Error); // no "UIRoot" yet
    engine::Canvas* root = makeCanvas("UIRoot");
    tick();
    Util::ScreenToUIPoint({0, 0});
    EXPECT_EQ(Util::canvas.get(), root);
    // With the name gone a new lookup would fail, so success here proves that the kept canvas was
    // used.
    root->sceneObject().setName("Renamed");
    Util::ScreenToUIPoint({0, 0});
    EXPECT_EQ(Util::canvas.get(), root); // kept, not looked up again

    engine::Canvas* other = makeCanvas("Other");
    other->setScaleFactor(4);
    tick();
    Util::canvas = core::Weak<engine::Canvas>(other);
    // A scale of 4 turns (-400, -300) into (-100, -75), which tells this canvas from the first
    // one.
    expectNear(Util::ScreenToUIPoint({0, 0}), {-100, -75});

    // Both canvases go, so the one found next can only be the new "UIRoot".
    engine::LifeCycle::Destroy(&other->sceneObject());
    engine::LifeCycle::Destroy(&root->sceneObject());
    engine::Canvas* fresh = makeCanvas("UIRoot");
    tick();
    expectNear(Util::ScreenToUIPoint({0, 0}), {-400, -300});
    EXPECT_EQ(Util::canvas.get(), fresh);
}

// Each case compares two measured widths, so the table holds without fixed numbers for the font.
// Widths add up with no kerning: "AV" is as wide as "A" plus "V".
TEST_F(UtilScreenTest, TextWidthIsTheSumOfTheCharactersAdvances) {
    engine::Font* font = engine::Font::defaultFont().get();
    ASSERT_NE(font, nullptr) << "DejaVu Sans is not installed";
    auto w = [&](const std::string& s, int size = 32) { return Util::GetTextWidth(font, s, size); };
    struct Case {
        const char* what;
        float got, want;
    };
    const Case cases[] = {
        {"nothing", w(""), 0},
        {"a repeated letter", w("iii"), 3 * w("i")},
        {"two letters, one advance each", w("AV"), w("A") + w("V")},
        {"a space counts", w("a b"), 2 * w("a") + w(" ")},
        {"a two-byte character is one character, as wide as its base letter", w("\xc3\xa9"), w("e")},
        {"a three-byte character is one character", w("\xe2\x82\xac" "a") - w("a"), w("\xe2\x82\xac")},
        {"a byte that starts no character is one replacement character", w("\xff"), w("\xef\xbf\xbd")},
        {"twice the size, twice the width", w("Hello", 64), 2 * w("Hello", 32)},
    };
    // The 3 percent allows for rounding of advances at different sizes; the small constant leaves
    // room when the expected width is 0.
    for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, c.want * 0.03f + 1e-3f) << c.what;
    // These two rule out a measure that gives 0 or one fixed width for all characters, which much
    // of the table would let through.
    EXPECT_GT(w("W"), w("i"));
    EXPECT_GT(w("\xc3\xa9"), 0);
    // DejaVu Sans's "a" advances 1255/2048 of the size.
    EXPECT_NEAR(w("a", 64), 64 * 1255.0f / 2048, 1.0f);
    EXPECT_NEAR(w("ab", 64) - w("a", 64), w("b", 64), 1e-3f);
}

TEST_F(UtilScreenTest, TextWidthNeedsAFont) {
    EXPECT_THROW(Util::GetTextWidth(nullptr, "abc", 12), core::Error);
    // Building a font from unusable bytes does not raise; the error comes when a width is asked
    // for.
    engine::Font broken(std::string("not a font"));
    EXPECT_THROW(Util::GetTextWidth(&broken, "abc", 12), core::Error);
}

} // namespace
