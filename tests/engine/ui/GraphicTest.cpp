// Graphics: colour cross-fades over scaled and unscaled time, and the colour tint of controls by state.
#include <gtest/gtest.h>

#include "../UITestSupport.h"
#include "engine/object/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

using namespace uitest;

namespace {

// Steps an image's fade colour and a button's states through simulated frames and pointer events.
// The fade colour is kept apart from the graphic's own colour, and the drawn colour reflects both.
// The first test moves it by cross-fades, the second by changes of the button's state.
class GraphicTest : public UIFixture {};

TEST_F(GraphicTest, ACrossFadeReachesItsTargetOverItsDurationWithoutTouchingTheColour) {
    SceneObject* canvas = makeCanvas();
    Image* img = add<Image>(canvas, "Img", 0, 0, 10, 10);
    img->setColor({1, 0, 0, 1});
    frame();
    // One frame is a fifth of the fade, so alpha falls from 1 to 0.8; the ten frames after it go
    // well past the end.
    img->CrossFadeAlpha(0, 0.1f, false);
    frame(); // 0.02 s
    EXPECT_NEAR(img->fadeColor().a, 0.8f, 1e-4);
    EXPECT_NEAR(img->drawColor().a, 0.8f, 1e-4);
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(img->fadeColor().a, 0.0f);
    EXPECT_EQ(img->color(), (core::Color{1, 0, 0, 1}));
    // Paused time stops a scaled fade, not an unscaled one.
    Time::timeScale = 0;
    img->CrossFadeColor({0.5f, 0.5f, 0.5f, 1}, 0.04f, false, true);
    frame();
    EXPECT_EQ(img->fadeColor().r, 1.0f);
    // The same fade on unscaled time needs two frames of 0.02 s, and it also brings alpha back
    // from 0 to 1.
    img->CrossFadeColor({0.5f, 0.5f, 0.5f, 1}, 0.04f, true, true);
    frame();
    frame();
    EXPECT_NEAR(img->fadeColor().r, 0.5f, 1e-4);
    EXPECT_NEAR(img->fadeColor().a, 1.0f, 1e-4);
    // A duration of 0 applies at once, without a frame, and the 0.3 alpha is left out.
    img->CrossFadeColor({0.1f, 0.1f, 0.1f, 0.3f}, 0, true, false); // no alpha: only the colour
    EXPECT_NEAR(img->fadeColor().a, 1.0f, 1e-4);
    EXPECT_NEAR(img->fadeColor().g, 0.1f, 1e-4);
}

TEST_F(GraphicTest, AButtonTintsItsGraphicByState) {
    SceneObject* canvas = makeCanvas();
    SceneObject* o = makeRect(canvas, "B", 0, 0, 100, 100);
    Image* img = o->AddComponent<Image>();
    Button* b = o->AddComponent<Button>();
    // Without a fade the tint is in place as soon as the state changes, so no frame is needed
    // before the checks.
    b->fadeDuration = 0;
    // The target was never set: the button finds the image on its own object.
    EXPECT_EQ(b->targetGraphic(), img);
    down(50, 50);
    EXPECT_EQ(b->currentState(), Selectable::State::Pressed);
    EXPECT_EQ(img->fadeColor(), b->pressedColor);
    up(50, 50);
    // Releasing over the button leaves it selected, and switching interaction off then takes
    // precedence over that.
    EXPECT_EQ(b->currentState(), Selectable::State::Selected);
    b->setInteractable(false);
    EXPECT_EQ(b->currentState(), Selectable::State::Disabled);
    EXPECT_EQ(img->fadeColor(), b->disabledColor);
}

} // namespace
