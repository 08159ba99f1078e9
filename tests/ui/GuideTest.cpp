// The tutorial guide: the hole's parameters from the target's corners, the finger and the bubbles, the mask's
// raycast rule with and without the one-shot click function, and its failures (no material, an unknown
// type, a target destroyed while highlighted).
#include <gtest/gtest.h>

#include <cmath>

#include "../engine/UITestSupport.h"
#include "core/Error.h"
#include "engine/asset/Material.h"
#include "engine/object/LifeCycle.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/CircleGuide.h"
#include "ui/GuideController.h"
#include "ui/GuidePanel.h"
#include "ui/GuideType.h"
#include "ui/RectGuide.h"

using namespace uitest;
using hearth::ui::GuideController;
using hearth::ui::GuidePanel;
using hearth::ui::GuideType;

namespace {

// Guide takes the shape as a plain int, so the enum values are cast once here. The test for an
// unknown type passes 7 instead.
constexpr int kRect = static_cast<int>(GuideType::Rect);
constexpr int kCircle = static_cast<int>(GuideType::Circle);

// The fixture makes only the canvas and the target. Each test calls makeOverlay itself, so it can
// first change the canvas, as the camera test does, or ask for an overlay without materials.
class GuideTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        canvas = makeCanvas(); // 800x600, pivot at its centre: canvas-local (0, 0) is screen (400, 300)
        target = add<Button>(canvas, "Target", 100, 100, 200, 100); // screen (100, 100)-(300, 200)
        target->sceneObject().AddComponent<Image>();
        target->clickEvent()->AddListener(recorder(targetClicks));
    }

    // The overlay as the editor builds it: made switched off, its fields set, then switched on, which wakes
    // it as placing a prefab copy does.
    SceneObject* makeOverlay(bool withMaterials = true) {
        SceneObject* o = makeRect(canvas, "Guide", 0, 0, 0, 0);
        // The object stays off until its materials and children are in place, because the
        // controller looks for them when it wakes.
        o->SetActive(false);
        auto* rt = o->GetComponent<RectTransform>();
        // Anchors at (0, 0) and (1, 1) with no extra size stretch the overlay over the whole
        // canvas. With the pivot in the middle, its children's local positions have the same
        // origin as canvas-local coordinates, so the tests can compare the two directly.
        rt->setAnchorMin({0, 0});
        rt->setAnchorMax({1, 1});
        rt->setPivot({0.5f, 0.5f});
        o->AddComponent<Image>()->setColor({0, 0, 0, 0.6f});
        o->AddComponent<Button>()->setTransition(Selectable::Transition::None);
        auto* c = o->AddComponent<GuideController>();
        if (withMaterials) {
            c->rectMat = std::make_shared<Material>("UI/RectHole");
            c->circleMat = std::make_shared<Material>("UI/CircleHole");
        }
        o->AddComponent<hearth::ui::RectGuide>();
        o->AddComponent<hearth::ui::CircleGuide>();
        o->AddComponent<GuidePanel>();
        // The centred pivot makes the finger's localPosition its middle. That is why half of its
        // 60x40 size, 30 and 20, appears in the positions expected below.
        makeRect(o, "FingerImage", 0, 0, 60, 40)->GetComponent<RectTransform>()->setPivot({0.5f, 0.5f});
        for (const char* name : {"PopLeftImage", "PopRightImage"}) {
            SceneObject* bubble = makeRect(o, name, 0, 0, 10, 10);
            bubble->AddComponent<Image>();
            makeRect(bubble, "Text", 0, 0, 10, 10)->AddComponent<Text>();
        }
        // The controller wakes here. Without materials, this is where its error is reported, so a
        // test can read it from errors as soon as makeOverlay returns.
        o->SetActive(true);
        return o;
    }

    GuidePanel* panel(SceneObject* overlay) { return overlay->GetComponent<GuidePanel>(); }
    GuideController* controller(SceneObject* overlay) { return overlay->GetComponent<GuideController>(); }

    SceneObject* canvas = nullptr;
    Button* target = nullptr;
    // Gets one entry for each click that reaches the target, so its size is the click count.
    std::vector<core::Values> targetClicks;
};

// The target covers screen (100, 100) to (300, 200). Taking away the canvas centre (400, 300)
// gives (-300, -200) to (-100, -100): centre (-200, -150), half width 100 and half height 50. The
// two sliders hold these half sizes, not the full ones.
TEST_F(GuideTest, TheHoleParametersComeFromTheTargetsCornersInCanvasUnits) {
    SceneObject* overlay = makeOverlay();
    GuideController* c = controller(overlay);
    panel(overlay)->Guide(target->sceneObject(), kRect);
    const Material* m = overlay->GetComponent<Image>()->material().get();
    // Comparing pointers shows that the image uses the controller's own material, not a copy of
    // it.
    ASSERT_EQ(m, c->rectMat.get());
    // The target's centre, screen (200, 150), is canvas-local (-200, -150).
    const core::Vector4 centre = m->GetVector("_Center");
    EXPECT_NEAR(centre.x, -200, 1e-3);
    EXPECT_NEAR(centre.y, -150, 1e-3);
    EXPECT_EQ(centre.z, 0);
    EXPECT_EQ(centre.w, 0);
    EXPECT_NEAR(m->GetFloat("_SliderX"), 100, 1e-3);
    EXPECT_NEAR(m->GetFloat("_SliderY"), 50, 1e-3);
    // The corners run clockwise from the bottom-left one. Their order matters: the finger is
    // placed from corner 3 and the bubbles from the edge between corners 1 and 2.
    const auto& corners = overlay->GetComponent<hearth::ui::RectGuide>()->targetCorners;
    EXPECT_NEAR(corners[0].x, -300, 1e-3); // bottom-left
    EXPECT_NEAR(corners[1].y, -100, 1e-3); // top-left
    EXPECT_NEAR(corners[2].x, -100, 1e-3); // top-right
    EXPECT_NEAR(corners[3].y, -200, 1e-3); // bottom-right

    panel(overlay)->Guide(target->sceneObject(), kCircle);
    const Material* round = overlay->GetComponent<Image>()->material().get();
    ASSERT_EQ(round, c->circleMat.get());
    // The radius is half the rectangle's diagonal, so the circle passes through all four corners
    // and the whole target shows in the hole.
    EXPECT_NEAR(round->GetFloat("_Slider"), std::sqrt(50.0f * 50 + 100.0f * 100), 1e-3); // 111.8
    EXPECT_NEAR(overlay->GetComponent<hearth::ui::CircleGuide>()->r, 111.803f, 1e-3);
    EXPECT_NEAR(round->GetVector("_Center").x, -200, 1e-3);
}

// Guide moves the hole and stores the new corners, but finger and bubble are placed only when
// SetFinger and SetDesc are called. A caller that changes the target has to call those again as
// well.
TEST_F(GuideTest, ASecondTargetMovesTheHoleAtOnceAndLeavesFingerAndBubbleWhereTheyWere) {
    SceneObject* overlay = makeOverlay();
    GuidePanel* p = panel(overlay);
    p->Guide(target->sceneObject(), kRect);
    p->SetFinger(true, {5, -5, 0});
    p->SetDesc(std::string("Tap here"), {300, 120}, {0, 80, 0}, true);
    auto* finger = overlay->transform()->Find("FingerImage");
    auto* left = overlay->transform()->Find("PopLeftImage");
    auto* right = overlay->transform()->Find("PopRightImage");
    // Bottom-right corner (-100, -200), plus half the finger's 60x40, plus the offset.
    EXPECT_TRUE(finger->sceneObject().activeSelf());
    // Adding half the width and taking away half the height puts the finger's top-left corner
    // exactly on the target's bottom-right corner before the offset is applied: x is -100 + 30 + 5
    // = -65 and y is -200 - 20 - 5 = -225.
    EXPECT_NEAR(finger->localPosition().x, -100 + 30 + 5, 1e-3);
    EXPECT_NEAR(finger->localPosition().y, -200 - 20 - 5, 1e-3);
    // The top edge's midpoint (-200, -100) plus the offset; the left bubble only, with the text and size.
    EXPECT_TRUE(left->sceneObject().activeSelf());
    EXPECT_FALSE(right->sceneObject().activeSelf());
    EXPECT_NEAR(left->localPosition().x, -200, 1e-3);
    EXPECT_NEAR(left->localPosition().y, -20, 1e-3);
    EXPECT_EQ(static_cast<RectTransform*>(left)->sizeDelta(), (core::Vector2{300, 120}));
    EXPECT_EQ(left->Find("Text")->sceneObject().GetComponent<Text>()->text(), "Tap here");

    // Screen (500, 400) to (600, 500) is canvas-local (100, 100) to (200, 200), so the hole's
    // centre moves to x = 150 while the finger stays at -65.
    Button* second = add<Button>(canvas, "Second", 500, 400, 100, 100);
    p->Guide(second->sceneObject(), kRect);
    EXPECT_NEAR(overlay->GetComponent<Image>()->material()->GetVector("_Center").x, 150, 1e-3);
    EXPECT_NEAR(finger->localPosition().x, -65, 1e-3);
    EXPECT_NEAR(left->localPosition().x, -200, 1e-3);

    // The last argument picks the bubble: true shows the left one, false the right one, and the
    // other is hidden each time.
    p->SetDesc(std::string("Right"), {200, 100}, {0, 0, 0}, false);
    EXPECT_FALSE(left->sceneObject().activeSelf());
    EXPECT_TRUE(right->sceneObject().activeSelf());
    EXPECT_NEAR(right->localPosition().x, 150, 1e-3); // the second target's top edge, (150, 200)
    EXPECT_NEAR(right->localPosition().y, 200, 1e-3);
}

TEST_F(GuideTest, AnEmptyTextHidesBothBubblesAndNoFingerHidesTheFingerUntilShownAgain) {
    SceneObject* overlay = makeOverlay();
    GuidePanel* p = panel(overlay);
    p->Guide(target->sceneObject(), kRect);
    auto* finger = overlay->transform()->Find("FingerImage");
    auto* left = overlay->transform()->Find("PopLeftImage");
    auto* right = overlay->transform()->Find("PopRightImage");
    for (bool dirLeft : {true, false}) {
        // The bubble is shown again before each hiding call. Otherwise the second check would pass
        // on a bubble that was already hidden. An empty string and no string at all must have the
        // same effect.
        p->SetDesc(std::string("x"), {10, 10}, {}, dirLeft);
        p->SetDesc(std::string(), {10, 10}, {}, dirLeft);
        EXPECT_FALSE(left->sceneObject().activeSelf());
        EXPECT_FALSE(right->sceneObject().activeSelf());
        p->SetDesc(std::string("x"), {10, 10}, {}, dirLeft);
        p->SetDesc(std::nullopt, {10, 10}, {}, dirLeft);
        EXPECT_FALSE(left->sceneObject().activeSelf() || right->sceneObject().activeSelf());
    }
    p->SetFinger(false, {});
    EXPECT_FALSE(finger->sceneObject().activeSelf());
    p->SetFinger(true, {});
    EXPECT_TRUE(finger->sceneObject().activeSelf());
    EXPECT_NEAR(finger->localPosition().x, -100 + 30, 1e-3);
}

TEST_F(GuideTest, TouchesInsideTheTargetPassAndOthersAreSwallowedUnlessAClickFunctionIsSet) {
    SceneObject* overlay = makeOverlay();
    Button* beside = add<Button>(canvas, "Beside", 500, 100, 100, 100);
    beside->sceneObject().AddComponent<Image>();
    // Made after the overlay, this button would lie on top of it and take the tap itself. At index
    // 0 it lies under the mask, so a tap at (550, 150) shows whether the mask swallows it.
    beside->sceneObject().transform()->SetSiblingIndex(0); // below the overlay
    std::vector<core::Values> besideClicks;
    beside->clickEvent()->AddListener(recorder(besideClicks));
    // Before the first Guide the mask takes every touch.
    tap(200, 150);
    EXPECT_TRUE(targetClicks.empty());

    panel(overlay)->Guide(target->sceneObject(), kCircle);
    tap(200, 150);
    EXPECT_EQ(targetClicks.size(), 1u);
    tap(550, 150);
    EXPECT_TRUE(besideClicks.empty());
    // Inside the circle (radius 111.8 around (200, 150)) but outside the target's rectangle: swallowed.
    tap(200, 220);
    // The tap is 70 above the centre, less than the radius of 111.8, but y = 220 is over the
    // target's top edge at 200. The rectangle decides which touches pass, whatever shape is drawn.
    EXPECT_EQ(targetClicks.size(), 1u);

    int calls = 0;
    // While a click function is set, the mask also takes touches inside the target. The first tap
    // therefore calls the function, with no arguments, and not the button. The function is then
    // cleared, and the second tap at the same place reaches the button again.
    panel(overlay)->SetClickFunc(std::make_shared<core::NativeCallable>([&](const core::Values& args) {
        ++calls;
        EXPECT_TRUE(args.empty());
        return core::Values{};
    }));
    tap(200, 150);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(targetClicks.size(), 1u);
    tap(200, 150);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(targetClicks.size(), 2u);
}

// OnBgClick clears the stored function after the call, whether it returned or threw. A function
// that sets its successor from inside therefore loses it: second is stored during the call, wiped
// after it, and never runs.
TEST_F(GuideTest, AClickFunctionThatSetsANewOneLosesItAndOneThatRaisesIsClearedToo) {
    SceneObject* overlay = makeOverlay();
    GuideController* c = controller(overlay);
    panel(overlay)->Guide(target->sceneObject(), kRect);
    int inner = 0;
    auto second = std::make_shared<core::NativeCallable>([&](const core::Values&) {
        ++inner;
        return core::Values{};
    });
    panel(overlay)->SetClickFunc(std::make_shared<core::NativeCallable>([&](const core::Values&) {
        c->SetClickFunc(second);
        return core::Values{};
    }));
    c->OnBgClick();
    EXPECT_EQ(c->luaFunction, nullptr);
    c->OnBgClick();
    EXPECT_EQ(inner, 0);

    c->SetClickFunc(std::make_shared<core::NativeCallable>([](const core::Values&) -> core::Values {
        throw core::Error("tutorial step broke");
    }));
    // The error still reaches the caller, but the function is gone, so a broken step cannot fail
    // again on the next click.
    EXPECT_THROW(c->OnBgClick(), core::Error);
    EXPECT_EQ(c->luaFunction, nullptr);
}

TEST_F(GuideTest, AnOverlayWithoutMaterialsRaisesAndSetsUpNothingMore) {
    SceneObject* overlay = makeOverlay(false);
    // This has to stop the test when it fails, because back() on an empty vector is undefined.
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("材质未赋值"), std::string::npos);
    GuideController* c = controller(overlay);
    // The mask is already found when the missing materials end the set-up, while the two shapes
    // are not yet. Guide must therefore cope with a controller that is only partly set up.
    EXPECT_FALSE(c->rectGuide);
    EXPECT_FALSE(c->circleGuide);
    EXPECT_TRUE(c->mask);
    // Guide fails clearly instead of reaching a shape that was never found.
    EXPECT_THROW(panel(overlay)->Guide(target->sceneObject(), kRect), core::Error);
    // The mask's button was not hooked: a click function stays.
    int calls = 0;
    c->SetClickFunc(std::make_shared<core::NativeCallable>([&](const core::Values&) {
        ++calls;
        return core::Values{};
    }));
    tap(600, 500);
    EXPECT_EQ(calls, 0);
}

TEST_F(GuideTest, AnUnknownTypeStoresTheTargetAndMakesFingerAndTextDoNothing) {
    SceneObject* overlay = makeOverlay();
    GuidePanel* p = panel(overlay);
    p->Guide(target->sceneObject(), kRect);
    const Material* before = overlay->GetComponent<Image>()->material().get();
    Button* second = add<Button>(canvas, "Second", 500, 400, 100, 100);
    second->sceneObject().AddComponent<Image>();
    std::vector<core::Values> secondClicks;
    second->clickEvent()->AddListener(recorder(secondClicks));
    // An unknown type does not throw. The material and the hole stay as they were, but the target
    // is replaced, so the picture and the touch rule now refer to different objects.
    p->Guide(second->sceneObject(), 7);
    EXPECT_EQ(overlay->GetComponent<Image>()->material().get(), before);
    EXPECT_NEAR(before->GetVector("_Center").x, -200, 1e-3); // the hole stays where it was
    auto* finger = overlay->transform()->Find("FingerImage");
    const bool fingerShown = finger->sceneObject().activeSelf();
    // Asking for the opposite of the current state is what makes this check mean something: a call
    // that did work would flip activeSelf.
    p->SetFinger(!fingerShown, {});
    EXPECT_EQ(finger->sceneObject().activeSelf(), fingerShown);
    // The new target's rectangle lets touches through.
    tap(550, 450);
    EXPECT_EQ(secondClicks.size(), 1u);
}

TEST_F(GuideTest, ATargetDestroyedWhileHighlightedEndsCleanly) {
    SceneObject* overlay = makeOverlay();
    GuidePanel* p = panel(overlay);
    p->Guide(target->sceneObject(), kRect);
    LifeCycle::Destroy(&target->sceneObject());
    // One frame passes so that the destruction has taken effect before the touches begin.
    tick();
    // Touches where it was hit the mask, finger and text still place themselves from the last corners.
    tap(200, 150);
    p->SetFinger(true, {});
    p->SetDesc(std::string("gone"), {10, 10}, {}, true);
    // The corners stored by the last Guide are still used: -100 + 30 with no offset is -70.
    EXPECT_NEAR(overlay->transform()->Find("FingerImage")->localPosition().x, -70, 1e-3);
    EXPECT_EQ(controller(overlay)->target.get(), nullptr);
    EXPECT_TRUE(errors.empty());
    // True means the mask takes the touch. While the target existed, this same point was let
    // through.
    EXPECT_TRUE(controller(overlay)->isRaycastLocationValid({200, 150}, nullptr));
}

TEST_F(GuideTest, OnACameraCanvasTheHoleIsInCanvasUnitsAndTouchesAreTestedThroughTheCamera) {
    SceneObject* camObject = SceneObject::New("Main Camera");
    // The camera stands away from the origin and the canvas 20 units in front of it, so
    // canvas-local and world coordinates differ. The expected numbers are still those of the
    // overlay canvas.
    camObject->transform()->setPosition({7, -3, -10});
    Camera* cam = camObject->AddComponent<Camera>();
    Canvas* c = canvas->GetComponent<Canvas>();
    c->setRenderMode(Canvas::RenderMode::ScreenSpaceCamera);
    c->setWorldCamera(cam);
    c->setPlaneDistance(20);
    // The canvas is laid out again before the overlay is made, so that the corners are read from
    // its new placement.
    c->layout();
    SceneObject* overlay = makeOverlay();
    panel(overlay)->Guide(target->sceneObject(), kRect);
    const Material* m = overlay->GetComponent<Image>()->material().get();
    EXPECT_NEAR(m->GetVector("_Center").x, -200, 1e-2);
    EXPECT_NEAR(m->GetVector("_Center").y, -150, 1e-2);
    EXPECT_NEAR(m->GetFloat("_SliderX"), 100, 1e-2);
    EXPECT_NEAR(m->GetFloat("_SliderY"), 50, 1e-2);
    tap(200, 150);
    EXPECT_EQ(targetClicks.size(), 1u);
    // x = 350 is 50 px right of the target's edge at 300, so the mask swallows this tap and the
    // count stays at 1.
    tap(350, 150);
    EXPECT_EQ(targetClicks.size(), 1u);
}

TEST_F(GuideTest, GuideNeedsARectangleTransform) {
    SceneObject* overlay = makeOverlay();
    // An object made with New alone has a plain transform, which has no rectangle to take corners
    // from, so Guide raises an error.
    SceneObject* plain = SceneObject::New("Plain");
    EXPECT_THROW(panel(overlay)->Guide(*plain, kRect), core::Error);
}

} // namespace
