// Toggles and toggle groups: events on every change, exclusivity, the last toggle that is on, and values
// stored before a toggle wakes.
#include <gtest/gtest.h>

#include "../UITestSupport.h"
#include "engine/scene/Instantiator.h"
#include "engine/scene/PrefabLoader.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

using namespace uitest;

namespace {

// Checks that toggles sharing a group exclude one another and report their changes. Three toggles,
// each 100 wide, stand side by side on the canvas and are tied to the group by setGroup, not by
// being its children. Their listeners write to one shared log, as "0:on" or "2:off", so the order
// of events across toggles can be compared. The group picks its first toggle in the first frame,
// so what a test sets before that frame affects the choice.
class ToggleTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        canvas = makeCanvas();
        group = makeRect(canvas, "Tabs", 0, 0, 300, 100)->AddComponent<ToggleGroup>();
        for (int i = 0; i < 3; ++i) {
            SceneObject* o = makeRect(canvas, "Tab" + std::to_string(i), 100.0f * i, 0, 100, 100);
            o->AddComponent<Image>(); // what a touch hits
            Toggle* t = o->AddComponent<Toggle>();
            t->setGroup(group);
            // The index is captured by value, so each listener keeps the number of its own toggle
            // after the loop has moved on.
            t->onValueChanged()->AddListener(std::make_shared<core::NativeCallable>([this, i](const core::Values& v) {
                log.push_back(std::to_string(i) + (v.at(0).asBool() ? ":on" : ":off"));
                return core::Values{};
            }));
            tabs.push_back(t);
        }
    }
    SceneObject* canvas = nullptr;
    ToggleGroup* group = nullptr;
    std::vector<Toggle*> tabs;
    std::vector<std::string> log;
};

TEST_F(ToggleTest, AGroupStartsWithItsFirstToggleOnAndKeepsOneOn) {
    frame(); // the group's Start
    EXPECT_TRUE(tabs[0]->isOn());
    EXPECT_EQ(log, (std::vector<std::string>{"0:on"}));
    log.clear();
    tabs[2]->setIsOn(true);
    EXPECT_EQ(log, (std::vector<std::string>{"0:off", "2:on"})); // the others go off first
    // Refused because the group does not allow switching off; turning on another toggle is what
    // releases this one.
    tabs[2]->setIsOn(false); // the last one on stays on
    EXPECT_TRUE(tabs[2]->isOn());
    // x 150 lies on the second toggle, which covers 100 to 200.
    tap(150, 50);
    EXPECT_TRUE(tabs[1]->isOn());
    EXPECT_FALSE(tabs[2]->isOn());
    EXPECT_EQ(group->ActiveToggles(), (std::vector<Toggle*>{tabs[1]}));
}

TEST_F(ToggleTest, AGroupThatAllowsSwitchingOffCanHaveNoneOn) {
    // Has to come before the first frame, or the group's Start would turn the first toggle on.
    group->setAllowSwitchOff(true);
    frame();
    EXPECT_FALSE(group->AnyTogglesOn());
    tap(50, 50);
    tap(50, 50);
    EXPECT_FALSE(group->AnyTogglesOn());
    EXPECT_EQ(log, (std::vector<std::string>{"0:on", "0:off"}));
}

TEST_F(ToggleTest, SettingTheSameStateOrWithoutNotifyFiresNothing) {
    frame();
    log.clear();
    tabs[0]->setIsOn(true);
    // Turning this one on takes the first one off, and that change is silent too, so the log stays
    // empty.
    tabs[1]->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(tabs[0]->isOn()); // still exclusive
}

TEST_F(ToggleTest, AToggleBuiltFromAPrefabKeepsItsStateWithoutEventsUntilItWakes) {
    auto tree = PrefabLoader::buildTree(R"({"name": "Row", "components": [{"type": "RectTransform"}],
        "children": [{"name": "Check", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
                     {"name": "T", "components": [{"type": "RectTransform"}, {"type": "Image"},
                        {"type": "Toggle", "isOn": true, "graphic": {"ref": "Check", "component": "Image"}}]}]})",
                                        "prefab row");
    Toggle* t = tree->transform()->Find("T")->GetComponent<Toggle>();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isOn());
    // The graphic was given by name in the prefab and has been resolved to the Image on the
    // sibling object.
    EXPECT_EQ(t->graphic()->sceneObject().name(), "Check");
    std::vector<core::Values> calls;
    // Added before the tree is placed, so that an event fired on waking would be caught.
    t->onValueChanged()->AddListener(recorder(calls));
    Instantiator::place(tree, canvas->transform());
    EXPECT_TRUE(calls.empty());
    // The toggle is on, so its check mark is fully opaque once placed.
    EXPECT_EQ(t->graphic()->fadeColor().a, 1.0f);
}

} // namespace
