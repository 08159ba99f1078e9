// Scroll bars: the handle's place and size, dragging it, pressing beside it, steps, and the link to a
// scroll view both ways.
#include <gtest/gtest.h>

#include "../UITestSupport.h"
#include "engine/object/LifeCycle.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"

using namespace uitest;

namespace {

class ScrollbarTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        canvas = makeCanvas();
        // A vertical 20x200 track at (500, 100) with a handle covering a quarter of it.
        SceneObject* o = makeRect(canvas, "Scrollbar", 500, 100, 20, 200);
        o->AddComponent<Image>();
        SceneObject* area = makeRect(o, "Sliding Area", 0, 0, 20, 200);
        handle = makeRect(area, "Handle", 0, 0, 0, 0)->GetComponent<RectTransform>();
        handle->setSizeDelta({0, 0});
        handle->sceneObject().AddComponent<Image>();
        bar = o->AddComponent<Scrollbar>();
        bar->setDirection(Scrollbar::Direction::BottomToTop);
        bar->setHandleRect(handle);
        bar->setSize(0.25f);
        bar->onValueChanged()->AddListener(recorder(calls));
    }
    SceneObject* canvas = nullptr;
    RectTransform* handle = nullptr;
    Scrollbar* bar = nullptr;
    std::vector<core::Values> calls;
};

TEST_F(ScrollbarTest, TheHandleCoversItsSizeAtItsValue) {
    bar->setValue(1);
    EXPECT_EQ(handle->anchorMin(), (core::Vector2{0, 0.75f}));
    EXPECT_EQ(handle->anchorMax(), (core::Vector2{1, 1}));
    bar->setDirection(Scrollbar::Direction::TopToBottom);
    EXPECT_EQ(handle->anchorMin(), (core::Vector2{0, 0}));
    bar->setNumberOfSteps(3);
    bar->setValue(0.4f);
    EXPECT_EQ(bar->value(), 0.5f);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1][0].asNumber(), 0.5);
}

TEST_F(ScrollbarTest, DraggingTheHandleKeepsItsGripAndAPressBesideItMovesItThere) {
    // The handle covers 100..150 on screen at value 0; grab it 10 px above its bottom.
    down(510, 110);
    move(510, 185); // 75 px of the 150 it can travel
    EXPECT_FLOAT_EQ(bar->value(), 0.5f);
    move(510, 400);
    EXPECT_EQ(bar->value(), 1.0f);
    up(510, 400);
    tap(510, 150); // beside the handle (now at 250..300): its centre comes to the pointer
    EXPECT_FLOAT_EQ(bar->value(), 25.0f / 150.0f);
}

TEST_F(ScrollbarTest, AScrollViewAndItsBarFollowEachOther) {
    SceneObject* view = makeRect(canvas, "View", 100, 100, 200, 200);
    view->AddComponent<Image>();
    RectTransform* content = makeRect(view, "Content", 0, 0, 200, 800)->GetComponent<RectTransform>();
    content->setAnchorMin({0, 1});
    content->setAnchorMax({0, 1});
    content->setPivot({0, 1});
    content->setAnchoredPosition({0, 0});
    ScrollRect* scroll = view->AddComponent<ScrollRect>();
    scroll->setContent(content);
    scroll->setVerticalScrollbar(bar);
    frame();
    EXPECT_FLOAT_EQ(bar->size(), 0.25f);
    EXPECT_FLOAT_EQ(bar->value(), 1.0f); // at the top
    calls.clear();
    bar->setValue(0);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 600.0f); // the bottom of the list
    scroll->setVerticalNormalizedPosition(0.5f);
    frame();
    EXPECT_FLOAT_EQ(bar->value(), 0.5f);
    EXPECT_EQ(calls.size(), 1u); // only its own change: following the view fires nothing
    LifeCycle::DestroyImmediate(scroll);
    bar->setValue(0.9f); // the bar outlives the view
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 300.0f);
}

} // namespace
