// The pointer listeners: what an assignment to a pointer field puts on an object, the click rule, drags
// delivered to listeners, the mover keeping the finger's offset (overlay, camera canvas, world object), and
// failures that end one event only.
#include <gtest/gtest.h>

#include <cmath>

#include "../engine/UITestSupport.h"
#include "core/Error.h"
#include "engine/event/PointerEventData.h"
#include "engine/object/LifeCycle.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/world/Collider2D.h"
#include "ui/OnBeginDragFunc.h"
#include "ui/OnClickFunc.h"
#include "ui/OnDownFunc.h"
#include "ui/OnDragFunc.h"
#include "ui/OnEndDragFunc.h"
#include "ui/OnInitializeDragFunc.h"
#include "ui/OnMoveFunc.h"
#include "ui/OnUpFunc.h"
#include "ui/PointerEventListener.h"

using namespace uitest;
using hearth::ui::PointerEventListener;

namespace {

// Each test gets a canvas with one button at screen (100, 100) to (300, 200). Tests that need a
// different object, such as a card, a ball or a bare scene object, make their own.
class PointerListenersTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        canvas = makeCanvas();
        button = add<Button>(canvas, "Button", 100, 100, 200, 100);
        button->sceneObject().AddComponent<Image>();
    }

    // Fields are set by name through SetField, which takes a function or nil and, for onMove, also
    // true or false.
    void set(SceneObject* o, const std::string& field, const core::Value& v) { PointerEventListener::SetField(*o, field, v); }
    // The recorder writes into the caller's vector, so the vector has to live as long as events
    // can still reach the listener.
    core::Value fn(std::vector<core::Values>& calls) { return core::Value(recorder(calls)); }
    template <class T> std::size_t count(SceneObject* o) { return o->GetComponents<T>().size(); }
    // Press at `from`, move in `steps` equal steps to `to` (a frame each), release there.
    void dragPath(core::Vector2 from, core::Vector2 to, int steps = 4) {
        down(from.x, from.y);
        for (int i = 1; i <= steps; ++i) {
            // The last step has f = 1 and so ends on the target point. From x = 150 to 190 in 4
            // steps, the moves go to 160, 170, 180 and 190. With one step there is a single move
            // straight to the end.
            const float f = static_cast<float>(i) / static_cast<float>(steps);
            move(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f);
        }
        up(to.x, to.y);
    }

    SceneObject* canvas = nullptr;
    Button* button = nullptr;
};

// Which listener class each field puts on the object.
template <class T> std::size_t listeners(SceneObject* o) { return o->GetComponents<T>().size(); }

TEST_F(PointerListenersTest, EachFieldPutsItsOwnListenerOnTheObjectOnce) {
    struct Case {
        const char* field;
        // The table stores plain function pointers, so it uses the free template listeners; the
        // fixture's member function count would not fit here.
        std::size_t (*count)(SceneObject*);
        core::CallableRef (*func)(SceneObject*);
    };
    const Case cases[] = {
        {"onClick", &listeners<hearth::ui::OnClickFunc>, [](SceneObject* o) { return o->GetComponent<hearth::ui::OnClickFunc>()->func; }},
        {"onDown", &listeners<hearth::ui::OnDownFunc>, [](SceneObject* o) { return o->GetComponent<hearth::ui::OnDownFunc>()->func; }},
        {"onUp", &listeners<hearth::ui::OnUpFunc>, [](SceneObject* o) { return o->GetComponent<hearth::ui::OnUpFunc>()->func; }},
        {"onInitializeDrag", &listeners<hearth::ui::OnInitializeDragFunc>,
         [](SceneObject* o) { return o->GetComponent<hearth::ui::OnInitializeDragFunc>()->func; }},
        {"onBeginDrag", &listeners<hearth::ui::OnBeginDragFunc>,
         [](SceneObject* o) { return o->GetComponent<hearth::ui::OnBeginDragFunc>()->func; }},
        {"onDrag", &listeners<hearth::ui::OnDragFunc>, [](SceneObject* o) { return o->GetComponent<hearth::ui::OnDragFunc>()->func; }},
        {"onEndDrag", &listeners<hearth::ui::OnEndDragFunc>, [](SceneObject* o) { return o->GetComponent<hearth::ui::OnEndDragFunc>()->func; }},
        {"onMove", &listeners<hearth::ui::OnMoveFunc>, [](SceneObject* o) { return o->GetComponent<hearth::ui::OnMoveFunc>()->func; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Each field gets a new object, so listeners from an earlier case cannot add to the
        // counts.
        SceneObject* o = makeRect(canvas, c.field, 0, 0, 10, 10);
        std::vector<core::Values> first, second;
        const core::Value f1 = fn(first), f2 = fn(second);
        set(o, c.field, f1);
        set(o, c.field, f2);
        EXPECT_EQ(c.count(o), 1u);
        // The second assignment replaces the function in the existing listener. Adding a second
        // listener instead would call both functions for one event.
        EXPECT_EQ(c.func(o), f2.asFunction());
        // Next to the listener for its kind, the object carries one PointerEventListener, and a
        // repeated assignment does not add another.
        EXPECT_EQ(o->GetComponents<PointerEventListener>().size(), 1u);
        // The other seven kinds are not there.
        std::size_t all = 0;
        for (const Case& other : cases) all += other.count(o);
        EXPECT_EQ(all, 1u);
        // Nil clears the function and keeps the listener.
        set(o, c.field, core::Value());
        EXPECT_EQ(c.count(o), 1u);
        EXPECT_EQ(c.func(o), nullptr);
    }
}

TEST_F(PointerListenersTest, AFieldRefusesValuesOfOtherTypesAndChangesNothing) {
    SceneObject* o = &button->sceneObject();
    // A number, a string and a boolean are refused by ordinary fields. onMove is tested apart from
    // them with a number only, because it does accept a boolean.
    for (const core::Value& bad : {core::Value(1.0), core::Value(std::string("f")), core::Value(true)}) {
        EXPECT_THROW(set(o, "onClick", bad), core::Error);
        EXPECT_THROW(set(o, "onDrag", bad), core::Error);
    }
    EXPECT_THROW(set(o, "onMove", core::Value(2.0)), core::Error);
    // A refused value leaves neither the entry component nor a listener behind on the object.
    EXPECT_EQ(count<PointerEventListener>(o), 0u);
    EXPECT_EQ(count<hearth::ui::BaseEventListener>(o), 0u);
}

TEST_F(PointerListenersTest, ATapCallsTheFunctionsWithTheTransformAndTheEventRecord) {
    std::vector<core::Values> clicks, downs, ups;
    SceneObject* o = &button->sceneObject();
    set(o, "onClick", fn(clicks));
    set(o, "onDown", fn(downs));
    set(o, "onUp", fn(ups));
    tap(150, 150);
    // The sizes are asserted before indexing, since reading a missing entry would be undefined.
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(downs.size(), 1u);
    EXPECT_EQ(ups.size(), 1u);
    ASSERT_EQ(clicks[0].size(), 2u);
    // The function gets two arguments: first the transform of the object that holds the listener,
    // then the event data.
    EXPECT_EQ(clicks[0][0].as<Transform>(), o->transform());
    auto* e = clicks[0][1].as<PointerEventData>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->position, (core::Vector2{150, 150}));
    tap(50, 50); // off the button
    EXPECT_EQ(clicks.size(), 1u);
    EXPECT_EQ(downs.size(), 1u);
}

// A click counts when the event is not a drag and the control, if there is one, is both
// interactable and enabled. The handler is called directly here, so each condition can be set on
// its own without going through the input system. In the two rows without a control, the
// interactable and enabled columns have no effect.
TEST_F(PointerListenersTest, TheClickRuleSwallowsDragsAndClicksOnControlsThatAreOff) {
    struct Case {
        const char* what;
        bool dragging;
        bool interactable;
        bool enabled;
        bool withControl;
        bool called;
    };
    const Case cases[] = {
        {"a plain click on a control", false, true, true, true, true},
        {"a click that ends a drag", true, true, true, true, false},
        {"a non-interactable control", false, false, true, true, false},
        {"a disabled control", false, true, false, true, false},
        {"no control, not dragging", false, true, true, false, true},
        {"no control, dragging", true, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* o = makeRect(canvas, c.what, 0, 0, 10, 10);
        if (c.withControl) {
            // The control is added before onClick is set, and the check on selectable below
            // expects the new listener to hold it already.
            Button* b = o->AddComponent<Button>();
            b->setInteractable(c.interactable);
            b->setEnabled(c.enabled);
        }
        std::vector<core::Values> calls;
        set(o, "onClick", fn(calls));
        auto* listener = o->GetComponent<hearth::ui::OnClickFunc>();
        EXPECT_EQ(listener->selectable.get() != nullptr, c.withControl);
        auto e = std::make_shared<PointerEventData>();
        e->dragging = c.dragging;
        listener->OnPointerClick(*e);
        EXPECT_EQ(calls.size(), c.called ? 1u : 0u);
    }
}

TEST_F(PointerListenersTest, ANonInteractableButtonStillHearsDownAndUpButNotTheClick) {
    std::vector<core::Values> clicks, downs, ups;
    SceneObject* o = &button->sceneObject();
    set(o, "onClick", fn(clicks));
    set(o, "onDown", fn(downs));
    set(o, "onUp", fn(ups));
    button->setInteractable(false);
    tap(150, 150);
    EXPECT_EQ(clicks.size(), 0u);
    EXPECT_EQ(downs.size(), 1u);
    EXPECT_EQ(ups.size(), 1u);
    // The listener is not assigned again, yet the next tap is delivered. The control's state is
    // therefore read at each click and not stored when the field is set.
    button->setInteractable(true);
    tap(150, 150);
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(PointerListenersTest, ADragOverAButtonFiresTheDragFunctionAndNotTheClick) {
    std::vector<core::Values> clicks, drags, begins, ends, inits;
    SceneObject* o = &button->sceneObject();
    set(o, "onClick", fn(clicks));
    set(o, "onDrag", fn(drags));
    set(o, "onBeginDrag", fn(begins));
    set(o, "onEndDrag", fn(ends));
    set(o, "onInitializeDrag", fn(inits));
    // Both ends of the path lie on the button, so it is the drag, and not leaving the button, that
    // prevents the click.
    dragPath({150, 150}, {190, 160});
    EXPECT_EQ(clicks.size(), 0u);
    EXPECT_EQ(inits.size(), 1u);
    EXPECT_EQ(begins.size(), 1u);
    // Only a lower bound is checked, so the test does not depend on how many of the four moves are
    // reported as drags.
    EXPECT_GE(drags.size(), 2u);
    EXPECT_EQ(ends.size(), 1u);
    // A short move under the threshold is still a click.
    dragPath({150, 150}, {153, 152}, 1);
    // The pointer moved by (3, 2), about 3.6 px. The vectors are not cleared between the two
    // paths, so this one click comes from the second path.
    EXPECT_EQ(clicks.size(), 1u);
}

// No onDrag function is set here: an object that listens only for the start of a drag must still
// be told about it.
TEST_F(PointerListenersTest, BeginDragAloneIsDelivered) {
    std::vector<core::Values> begins;
    SceneObject* o = add<Image>(canvas, "Panel", 400, 100, 200, 200)->sceneObjectPtr();
    set(o, "onBeginDrag", fn(begins));
    dragPath({450, 150}, {500, 200});
    EXPECT_EQ(begins.size(), 1u);
}

TEST_F(PointerListenersTest, MoveTrueFollowsTheFingerWithoutAFunctionAndFalseStops) {
    SceneObject* o = add<Image>(canvas, "Card", 400, 100, 100, 100)->sceneObjectPtr();
    // False on an object without a mover changes nothing.
    set(o, "onMove", core::Value(false));
    EXPECT_EQ(count<PointerEventListener>(o), 0u);
    EXPECT_EQ(count<hearth::ui::OnMoveFunc>(o), 0u);

    set(o, "onMove", core::Value(true));
    ASSERT_EQ(count<hearth::ui::OnMoveFunc>(o), 1u);
    // With true, the mover works without a function, so it has to accept a null one while it
    // handles drags.
    EXPECT_EQ(o->GetComponent<hearth::ui::OnMoveFunc>()->func, nullptr);
    const core::Vector3 start = o->transform()->position();
    dragPath({420, 130}, {520, 180});
    core::Vector3 now = o->transform()->position();
    EXPECT_NEAR(now.x - start.x, 100, 1e-3);
    EXPECT_NEAR(now.y - start.y, 50, 1e-3);

    set(o, "onMove", core::Value(false));
    // The mover is gone after the next frame, so the count is taken only then.
    tick();
    EXPECT_EQ(count<hearth::ui::OnMoveFunc>(o), 0u);
    EXPECT_EQ(count<PointerEventListener>(o), 1u); // the entry stays
    // The card now covers (500, 150) to (600, 250), so this press does land on it. It stays still
    // because the mover is gone, not because the press missed.
    dragPath({540, 200}, {600, 250});
    EXPECT_EQ(o->transform()->position(), now);
}

TEST_F(PointerListenersTest, TheMoverKeepsTheFingersOffsetOnAnOverlayCanvas) {
    SceneObject* o = add<Image>(canvas, "Card", 400, 100, 100, 100)->sceneObjectPtr();
    std::vector<core::Values> moves;
    std::vector<core::Vector3> seen;
    set(o, "onMove", core::Value(std::make_shared<core::NativeCallable>([&](const core::Values& v) {
        seen.push_back(v.at(0).as<Transform>()->position());
        return core::Values{};
    })));
    // Grabbed 30 px right of and 20 px above its bottom-left corner, off its centre.
    const core::Vector2 grab{430, 120};
    const core::Vector3 start = o->transform()->position();
    down(grab.x, grab.y);
    // The steps are uneven and the offset is checked after each one, so an error in one step
    // cannot be hidden by a later one. The first step is checked too, so the distance covered
    // before the drag began must not be lost.
    const core::Vector2 path[] = {{445, 125}, {470, 160}, {520, 240}, {610, 300}};
    for (const core::Vector2 p : path) {
        move(p.x, p.y);
        const core::Vector3 at = o->transform()->position();
        EXPECT_NEAR(p.x - at.x, grab.x - start.x, 1e-3);
        EXPECT_NEAR(p.y - at.y, grab.y - start.y, 1e-3);
    }
    up(610, 300);
    // The function ran after each move and saw the object already moved.
    ASSERT_FALSE(seen.empty());
    // The last position the function saw is the pointer (610, 300) less the grab offset (30, 20),
    // that is (580, 280).
    EXPECT_NEAR(seen.back().x, 610 - 30, 1e-3);
    EXPECT_NEAR(seen.back().y, 300 - 20, 1e-3);
}

TEST_F(PointerListenersTest, TheMoverConvertsThroughThePressCamera) {
    SceneObject* camObject = SceneObject::New("Main Camera");
    camObject->transform()->setPosition({0, 0, -10});
    Camera* cam = camObject->AddComponent<Camera>();
    // An orthographic size is half the visible height, so 10 units fill 600 px. The ball at x = 1
    // therefore appears at 400 + 60 = 460, and its radius of 1 covers 60 px, which includes the
    // press at (470, 310).
    cam->setOrthographicSize(5); // 60 px a unit on the 600 px screen
    SceneObject* ball = SceneObject::New("Ball");
    ball->transform()->setPosition({1, 0, 0}); // screen (460, 300)
    Collider2D* col = ball->AddComponent<Collider2D>();
    col->setShape(Collider2D::Shape::Circle);
    col->setRadius(1);
    set(ball, "onMove", core::Value(true));
    dragPath({470, 310}, {590, 250});
    const core::Vector3 at = ball->transform()->position();
    // The pointer moves by (120, -60) px, which at 60 px a unit is (2, -1): the ball goes from (1,
    // 0) to (3, -1). Its depth must stay at 0 although the camera stands at z = -10.
    EXPECT_NEAR(at.x, 1 + 120.0f / 60, 1e-3);
    EXPECT_NEAR(at.y, -60.0f / 60, 1e-3);
    EXPECT_NEAR(at.z, 0, 1e-4);
}

TEST_F(PointerListenersTest, AMoveWithoutAPressCameraOffTheUserInterfaceFailsThatEventOnly) {
    SceneObject* thing = SceneObject::New("Thing");
    std::vector<core::Values> calls;
    set(thing, "onMove", fn(calls));
    auto* mover = thing->GetComponent<hearth::ui::OnMoveFunc>();
    auto e = std::make_shared<PointerEventData>();
    e->position = {100, 100};
    e->delta = {10, 0};
    // The object is not on a canvas and the event carries no press camera, so the screen position
    // cannot be converted. The error comes before the object is moved and before its function is
    // called, so neither happens halfway.
    EXPECT_THROW(mover->OnDrag(*e), core::Error);
    EXPECT_EQ(thing->transform()->position(), (core::Vector3{0, 0, 0}));
    EXPECT_TRUE(calls.empty());
}

TEST_F(PointerListenersTest, AnErrorInTheFunctionIsLoggedAndLaterEventsArrive) {
    int calls = 0;
    set(&button->sceneObject(), "onClick", core::Value(std::make_shared<core::NativeCallable>([&](const core::Values&) -> core::Values {
        ++calls;
        throw core::Error("click handler broke");
    })));
    tap(150, 150);
    tap(150, 150);
    EXPECT_EQ(calls, 2);
    // One log entry for each tap shows that the first error did not remove the listener or stop
    // the delivery of later events.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("click handler broke"), std::string::npos);
}

TEST_F(PointerListenersTest, TheUpListenerLogsItsNameOnceWhenItIsMade) {
    std::vector<std::string> lines;
    const int sink = core::Log::addSink([&](core::LogLevel, std::string_view m) { lines.emplace_back(m); });
    std::vector<core::Values> ups;
    set(&button->sceneObject(), "onUp", fn(ups));
    set(&button->sceneObject(), "onUp", fn(ups));
    tap(150, 150);
    // The sink writes into a local vector, so it must be removed before the test ends, or later
    // log lines would reach a vector that no longer exists.
    core::Log::removeSink(sink);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "OnUpFunc"), 1);
    // Both assigned functions write to the same vector, so a single entry shows that only the
    // second one was called.
    EXPECT_EQ(ups.size(), 1u);
}

} // namespace
