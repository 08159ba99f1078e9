// Scroll views: dragging the content, the clamped and elastic edges, the glide after a release, the
// normalised position both ways and its change event.
#include <gtest/gtest.h>

#include "../UITestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"

using namespace uitest;

namespace {

// Checks how a vertical scroll view turns drags and normalised positions into movement of its
// content. The content is 1000 high in a view of 200, so it can travel 800, and the tests read
// that travel from its anchored y. Pointer steps go through the fixture's down, move and up, while
// gliding, springing back and the change event are looked at after running frames. Screen y grows
// upwards, so moving the pointer up brings lower items into view.
class ScrollRectTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        canvas = makeCanvas();
        // A 200x200 view over a 200x1000 list whose top starts at the view's top.
        SceneObject* view = makeRect(canvas, "Scroll View", 100, 100, 200, 200);
        view->AddComponent<Image>();
        view->AddComponent<Mask>();
        content = makeRect(view, "Content", 0, 0, 200, 1000)->GetComponent<RectTransform>();
        // With anchors and pivot all at the top left, anchored y is the distance the content's top
        // lies above the view's top: 0 at the start of the list, 800 at its end.
        content->setAnchorMin({0, 1});
        content->setAnchorMax({0, 1});
        content->setPivot({0, 1});
        content->setAnchoredPosition({0, 0});
        scroll = view->AddComponent<ScrollRect>();
        scroll->setContent(content);
        scroll->horizontal = false;
        scroll->onValueChanged()->AddListener(recorder(calls));
    }
    SceneObject* canvas = nullptr;
    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;
    std::vector<core::Values> calls;
};

TEST_F(ScrollRectTest, TheNormalisedPositionReadsAndMovesTheContent) {
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 1.0f); // at the top
    scroll->setVerticalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 800.0f);
    // Position 1 is the top and 0 the bottom, so y is (1 - 0.5) * 800 = 400.
    scroll->setVerticalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 400.0f);
    frame();
    ASSERT_FALSE(calls.empty());
    EXPECT_FLOAT_EQ(calls.back()[0].asVector2().y, 0.5f);
}

TEST_F(ScrollRectTest, DraggingMovesTheContentWithThePointerFromWhereTheDragBegan) {
    scroll->inertia = false;
    down(200, 150);
    move(200, 170); // past the threshold: the drag begins here
    move(200, 250);
    // Measured from 170, where the drag began, and not from the press at 150: 250 - 170 = 80.
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 80.0f);
    up(200, 250);
    frame();
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 80.0f); // no glide without inertia
    // 80 of the 800 have been scrolled, so the position is 1 - 80 / 800 = 0.9.
    EXPECT_FLOAT_EQ(calls.back()[0].asVector2().y, 0.9f);
}

TEST_F(ScrollRectTest, AClampedViewStopsAtTheEdge) {
    scroll->movementType = ScrollRect::MovementType::Clamped;
    down(200, 250);
    move(200, 200);
    move(200, 150); // dragging down past the top
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 0.0f);
    up(200, 150);
}

// The movement type is left at its default, so this also relies on that default being elastic.
TEST_F(ScrollRectTest, AnElasticViewGivesLessThanThePullAndSpringsBack) {
    scroll->inertia = false;
    down(200, 250);
    move(200, 200);
    move(200, 150);
    const float pulled = content->anchoredPosition().y;
    EXPECT_LT(pulled, 0.0f);
    EXPECT_GT(pulled, -100.0f);
    up(200, 150);
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_NEAR(content->anchoredPosition().y, 0.0f, 0.01f);
}

// Inertia is left on here. The content is dragged 40 up, well inside its range of 0 to 800, so
// neither edge affects the first frames of the glide.
TEST_F(ScrollRectTest, AFlickGlidesOnAndSlowsDown) {
    down(200, 150);
    move(200, 180);
    move(200, 220);
    up(200, 220);
    const float released = content->anchoredPosition().y;
    frame();
    const float after1 = content->anchoredPosition().y;
    frame();
    const float after2 = content->anchoredPosition().y;
    EXPECT_GT(after1, released);
    EXPECT_GT(after2, after1);
    EXPECT_LT(after2 - after1, after1 - released);
    for (int i = 0; i < 400; ++i) frame();
    // The comparison is exact: the velocity has to reach zero, not just become small.
    EXPECT_EQ(scroll->velocity, (core::Vector2{0, 0}));
}

} // namespace

namespace {

TEST_F(ScrollRectTest, AButtonInTheListClicksOnATapButADragScrollsInstead) {
    SceneObject* item = makeRect(&content->sceneObject(), "Item", 0, 900, 200, 100);
    item->AddComponent<Image>();
    Button* b = item->AddComponent<Button>();
    std::vector<core::Values> clicks;
    b->clickEvent()->AddListener(recorder(clicks));
    // The item's top lies at the view's top: screen y 200..300.
    tap(200, 250);
    EXPECT_EQ(clicks.size(), 1u);
    scroll->inertia = false;
    down(200, 210);
    move(200, 240);
    move(200, 260);
    // The item has moved up by 20 and covers 220 to 320, so the release is still over the button;
    // it is the drag that keeps it from clicking.
    up(200, 260);
    EXPECT_EQ(clicks.size(), 1u);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 20.0f);
}

} // namespace
