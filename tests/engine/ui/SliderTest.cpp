// Sliders: range, whole numbers, events, the fill and handle layout, pointer presses and drags, and values
// that arrive before the range (prefabs, copies).
#include <gtest/gtest.h>

#include "../UITestSupport.h"
#include "engine/scene/Instantiator.h"
#include "engine/scene/PrefabLoader.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"

using namespace uitest;

namespace {

// Checks a slider's value, its change event and the layout of its fill. The slider lies at x 100
// to 300, so a pointer's place on it is (x - 100) / 200 of the range. The fill starts with no size
// of its own, and the slider shows the value by moving the fill's anchors, which are fractions of
// the fill area. Unless a test sets a range, values run from 0 to 1.
class SliderTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        canvas = makeCanvas();
        SceneObject* o = makeRect(canvas, "Volume", 100, 100, 200, 20);
        o->AddComponent<Image>();
        SceneObject* area = makeRect(o, "Fill Area", 0, 0, 200, 20);
        fill = makeRect(area, "Fill", 0, 0, 0, 0)->GetComponent<RectTransform>();
        fill->sceneObject().AddComponent<Image>();
        slider = o->AddComponent<Slider>();
        slider->setFillRect(fill);
        slider->onValueChanged()->AddListener(recorder(calls));
    }
    SceneObject* canvas = nullptr;
    RectTransform* fill = nullptr;
    Slider* slider = nullptr;
    std::vector<core::Values> calls;
};

TEST_F(SliderTest, ValuesAreKeptInRangeAndEachChangeFiresOnceWithAFloat) {
    slider->setMaxValue(10);
    slider->setValue(4.25f);
    // Setting the value it already has fires nothing, so the two events counted below are 4.25 and
    // the 99 that was cut to 10.
    slider->setValue(4.25f);
    slider->setValue(99);
    // The value 10 still lies within 5 to 10, so raising the minimum neither changes it nor fires
    // an event.
    slider->setMinValue(5);
    EXPECT_EQ(slider->value(), 10.0f);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0][0].kind(), core::ValueKind::Float);
    EXPECT_EQ(calls[0][0].asNumber(), 4.25);
    slider->setWholeNumbers(true);
    slider->setValue(6.6f);
    EXPECT_EQ(slider->value(), 7.0f);
    // The range is now 5 to 10, so 7 is (7 - 5) / (10 - 5) = 0.4 of the way.
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.4f);
    slider->SetValueWithoutNotify(8);
    // The third event came from 6.6 being rounded to 7; the silent change to 8 adds none.
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(SliderTest, TheFillFollowsTheValueInEachDirection) {
    slider->setValue(0.25f);
    EXPECT_EQ(fill->anchorMin(), (core::Vector2{0, 0}));
    EXPECT_EQ(fill->anchorMax(), (core::Vector2{0.25f, 1}));
    slider->setDirection(Slider::Direction::RightToLeft);
    // The fill now grows from the right edge, so a quarter covers 0.75 to 1.
    EXPECT_EQ(fill->anchorMin(), (core::Vector2{0.75f, 0}));
    EXPECT_EQ(fill->anchorMax(), (core::Vector2{1, 1}));
    slider->setDirection(Slider::Direction::BottomToTop);
    EXPECT_EQ(fill->anchorMax(), (core::Vector2{1, 0.25f}));
}

TEST_F(SliderTest, APressJumpsToThePointerAndADragFollowsItFromTheFirstMovement) {
    down(150, 110); // a quarter along
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    move(153, 110); // under the drag threshold, yet the slider follows
    // 53 of the 200 pixels: 53 / 200 = 0.265.
    EXPECT_FLOAT_EQ(slider->value(), 0.265f);
    move(400, 110); // past the end
    EXPECT_EQ(slider->value(), 1.0f);
    up(400, 110);
    // One event for the press and one for each of the two moves; the release adds none.
    EXPECT_EQ(calls.size(), 3u);
    slider->setInteractable(false);
    // On an interactable slider this tap would give 20 / 200 = 0.1.
    tap(120, 110);
    EXPECT_EQ(slider->value(), 1.0f);
}

TEST_F(SliderTest, AValueGivenBeforeItsRangeIsKept) {
    // The value comes first in the prefab and lies outside the default range of 0 to 1, so cutting
    // it to the range as soon as it is read would lose the 50.
    auto tree = PrefabLoader::buildTree(R"({"name": "S", "components": [{"type": "RectTransform"},
        {"type": "Slider", "value": 50, "maxValue": 100, "minValue": 10}]})", "prefab slider");
    // Taken from the tree before it is placed and read afterwards, so placing has to keep this
    // same component.
    Slider* s = tree->GetComponent<Slider>();
    SceneObject* placed = Instantiator::place(tree, canvas->transform());
    EXPECT_EQ(s->value(), 50.0f);
    // A copy sets its fields in no particular order: the value still survives.
    SceneObject* copy = Instantiator::Instantiate(*placed, canvas->transform());
    EXPECT_EQ(copy->GetComponent<Slider>()->value(), 50.0f);
    EXPECT_EQ(copy->GetComponent<Slider>()->minValue(), 10.0f);
}

} // namespace
