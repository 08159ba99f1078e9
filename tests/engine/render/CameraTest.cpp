// Orthographic cameras, screen and rectangle conversions, and canvases laid out over the screen: scaled
// overlays and canvases in front of a camera.
#include <gtest/gtest.h>

#include "../UITestSupport.h"
#include "engine/event/PointerEventHandlers.h"
#include "engine/event/Raycaster.h"
#include "engine/render/Camera.h"
#include "engine/scene/RectTransformUtility.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/world/Collider2D.h"

using namespace uitest;

namespace {

void expectNear(core::Vector3 a, core::Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
    EXPECT_NEAR(a.z, b.z, 1e-3);
}

class CameraTest : public UIFixture {
protected:
    // The orthographic size is half the visible height, so the default of 5 shows 10 units from
    // the bottom of the screen to the top.
    Camera* camera(core::Vector3 at, float size = 5) {
        SceneObject* o = SceneObject::New("Main Camera");
        o->transform()->setPosition(at);
        Camera* c = o->AddComponent<Camera>();
        c->setOrthographicSize(size);
        return c;
    }
};

TEST_F(CameraTest, WorldAndScreenPointsConvertBothWays) {
    Camera* c = camera({2, 1, -10});
    EXPECT_EQ(Camera::main(), c);
    // 600 pixels show 10 units: 60 pixels a unit, the camera's position at the screen's centre.
    expectNear(c->WorldToScreenPoint({2, 1, 0}), {400, 300, 10});
    // One unit right of and above the camera is 60 pixels from the centre both ways: 400 + 60 and
    // 300 + 60. The z is the distance in front of the camera, 5 - (-10) = 15.
    expectNear(c->WorldToScreenPoint({3, 2, 5}), {460, 360, 15});
    // The z passed in is again a distance from the camera, so 10 lands on the world plane z = 0.
    expectNear(c->ScreenToWorldPoint({460, 360, 10}), {3, 2, 0});
    // The rectangle is in fractions of the screen. The view now spans x 400 to 800 with its centre
    // at 600; the height is unchanged, so a unit is still 60 pixels.
    c->setRect({0.5f, 0, 0.5f, 1}); // the right half of the screen
    expectNear(c->WorldToScreenPoint({2, 1, 0}), {600, 300, 10});
    expectNear(c->ScreenToWorldPoint(c->WorldToScreenPoint({-1.5f, 4, 3})), {-1.5f, 4, 3});
    c->transform()->setEulerAngles({0, 0, 90}); // rolled a quarter turn: the world's up points right
    // The point lies one unit above the camera, which after the roll is 60 pixels to the right of
    // the view's centre: 600 + 60.
    expectNear(c->WorldToScreenPoint({2, 2, 0}), {660, 300, 10});
}

TEST_F(CameraTest, AScaledOverlayCanvasKeepsItsReferenceSizeOnAnyScreen) {
    SceneObject* o = makeCanvas();
    Canvas* canvas = o->GetComponent<Canvas>();
    canvas->setReferenceResolution({400, 300});
    // With 1 the height decides the scale: 600 / 300 = 2, which leaves 800 / 2 = 400 units of
    // width.
    canvas->setMatchWidthOrHeight(1);
    canvas->layout();
    auto* rt = static_cast<RectTransform*>(o->transform());
    EXPECT_EQ(rt->rect().width, 400.0f);
    EXPECT_EQ(rt->rect().height, 300.0f);
    // A 100x50 child at canvas (10, 20) covers screen (20, 40)-(220, 140).
    SceneObject* child = makeRect(o, "Box", 10, 20, 100, 50);
    // Corner 0 is the lower left and corner 2 the upper right, both already multiplied by the
    // canvas scale of 2.
    const auto corners = child->GetComponent<RectTransform>()->GetWorldCorners();
    expectNear(corners[0], {20, 40, 0});
    expectNear(corners[2], {220, 140, 0});
    // Screen (120, 90) is canvas (60, 45), and taking off the child's corner (10, 20) leaves (50,
    // 25). An overlay canvas has no camera, so null is passed.
    auto local = RectTransformUtility::ScreenPointToLocalPointInRectangle(*child->GetComponent<RectTransform>(), {120, 90}, nullptr);
    ASSERT_TRUE(local.has_value());
    EXPECT_NEAR(local->x, 50, 1e-3);
    EXPECT_NEAR(local->y, 25, 1e-3);
}

TEST_F(CameraTest, ACameraCanvasIsHitThroughItsCamera) {
    // The camera stands away from the origin, so the positions below hold only if the canvas
    // follows it.
    Camera* cam = camera({100, 50, -10});
    SceneObject* o = makeCanvas();
    Canvas* canvas = o->GetComponent<Canvas>();
    canvas->setRenderMode(Canvas::RenderMode::ScreenSpaceCamera);
    canvas->setWorldCamera(cam);
    // Measured from the camera along its view: -10 + 20 puts the canvas at z = 10.
    canvas->setPlaneDistance(20);
    Button* b = makeRect(o, "B", 100, 100, 100, 100)->AddComponent<Button>();
    b->sceneObject().AddComponent<Image>();
    canvas->layout();
    // The canvas sits 20 units in front of the camera and still maps one unit to one pixel on screen.
    EXPECT_NEAR(o->transform()->position().z, 10, 1e-3);
    // The corner goes from canvas to world and back through the camera, and has to end at the
    // pixel (100, 100) it was laid out at.
    const core::Vector3 corner = b->GetComponent<RectTransform>()->GetWorldCorners()[0];
    const core::Vector3 onScreen = cam->WorldToScreenPoint(corner);
    EXPECT_NEAR(onScreen.x, 100, 1e-2);
    EXPECT_NEAR(onScreen.y, 100, 1e-2);
    std::vector<core::Values> clicks;
    b->clickEvent()->AddListener(recorder(clicks));
    // The button covers 100 to 200 both ways, so the first tap hits it and the second passes to
    // its right.
    tap(150, 150);
    tap(250, 150);
    EXPECT_EQ(clicks.size(), 1u);
    auto hits = Raycaster::RaycastAll({150, 150});
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0]->camera_.as<Camera>(), cam);
}

TEST_F(CameraTest, CollidersTakeTouchesBehindTheUserInterface) {
    camera({0, 0, -10});
    SceneObject* ball = SceneObject::New("Ball");
    ball->transform()->setPosition({1, 0, 0});
    Collider2D* col = ball->AddComponent<Collider2D>();
    col->setShape(Collider2D::Shape::Circle);
    col->setRadius(0.5f);
    // 60 pixels right of the centre at 60 pixels a unit is the ball's own position.
    auto hits = Raycaster::RaycastAll({460, 300}); // (1, 0) in the world
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]->sceneObject(), ball);
    EXPECT_FALSE(hits[0]->isUI);
    EXPECT_TRUE(Raycaster::RaycastAll({460, 340}).empty()); // 0.67 units above: outside the circle
    SceneObject* canvas = makeCanvas();
    makeRect(canvas, "Panel", 400, 250, 100, 100)->AddComponent<Image>();
    hits = Raycaster::RaycastAll({460, 300});
    // The panel covers (400, 250) to (500, 350) and so the ball too. The interface comes first in
    // the list, but the world hit behind it is still reported.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_TRUE(hits[0]->isUI);
    EXPECT_EQ(hits[1]->sceneObject(), ball);
}

TEST_F(CameraTest, IgnoredColliderPairsDoNotTouch) {
    SceneObject* a = SceneObject::New("A");
    SceneObject* b = SceneObject::New("B");
    b->transform()->setPosition({0.5f, 0, 0});
    Collider2D* ca = a->AddComponent<Collider2D>();
    Collider2D* cb = b->AddComponent<Collider2D>();
    // Two 1x1 boxes half a unit apart overlap.
    EXPECT_TRUE(ca->IsTouching(*cb));
    // The pair is given here in the opposite order from the queries below, which shows that the
    // order doesn't matter.
    Collider2D::IgnoreCollision(*cb, *ca);
    EXPECT_TRUE(Collider2D::GetIgnoreCollision(*ca, *cb));
    EXPECT_FALSE(ca->IsTouching(*cb));
    Collider2D::IgnoreCollision(*ca, *cb, false);
    EXPECT_TRUE(ca->IsTouching(*cb));
    // Ignoring is off again, so this time the answer comes from the distance alone.
    b->transform()->setPosition({3, 0, 0});
    EXPECT_FALSE(ca->IsTouching(*cb));
}

} // namespace

namespace {

// Counts the clicks delivered to its object, which shows that a tap reached a handler and didn't
// merely hit a collider.
class TapProbe : public Behaviour, public PointerClickHandler {
public:
    int clicks = 0;
    void OnPointerClick(PointerEventData&) override { ++clicks; }
};

TEST_F(CameraTest, AWorldObjectWithAColliderTakesTapsWithoutAnyCanvas) {
    camera({0, 0, -10});
    SceneObject* piece = SceneObject::New("Piece");
    piece->AddComponent<Collider2D>(); // a 1x1 box: 60x60 pixels around the screen's centre
    TapProbe* probe = piece->AddComponent<TapProbe>();
    // The box spans 370 to 430 across and 270 to 330 up: x = 410 is inside, x = 450 is not.
    tap(410, 310);
    tap(450, 310);
    EXPECT_EQ(probe->clicks, 1);
}

} // namespace
