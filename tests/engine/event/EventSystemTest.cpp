// Touches through the event system: clicks, the drag threshold, drags, bubbling to the nearest handler,
// raycast targets and filters, draw order, selection, and handler failures.
#include <gtest/gtest.h>

#include "../UITestSupport.h"
#include "core/Error.h"
#include "engine/object/LifeCycle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/event/PointerEventData.h"
#include "engine/event/PointerEventHandlers.h"
#include "engine/event/RaycastFilter.h"
#include "engine/asset/Texture2D.h"
#include "engine/ui/Toggle.h"

using namespace uitest;

namespace {

// Writes down every pointer event it gets as "tag:Event".
class Probe : public Behaviour,
              public PointerDownHandler,
              public PointerUpHandler,
              public PointerClickHandler,
              public PointerEnterHandler,
              public PointerExitHandler,
              public InitializePotentialDragHandler,
              public BeginDragHandler,
              public DragHandler,
              public EndDragHandler {
public:
    std::string tag = "P";
    // note() uses this without a check, so a Probe must have its log set before the first event
    // reaches it; the fixture's probe() does that.
    std::vector<std::string>* log = nullptr;
    // The throw comes after the note, so a failing press still shows up in the log.
    bool throwOnDown = false;
    // Both lists grow by one entry for each OnDrag, so the same index in each belongs to the same
    // drag event.
    std::vector<core::Vector2> dragPositions, dragDeltas;
    // Copied out in the handler, so a test can still check it after the tap is over.
    int lastClickCount = 0;
    bool lastDragging = false;

    void note(const char* what) { log->push_back(tag + ":" + what); }
    void OnPointerDown(PointerEventData&) override {
        note("Down");
        if (throwOnDown) throw core::Error("down failed");
    }
    void OnPointerUp(PointerEventData&) override { note("Up"); }
    void OnPointerClick(PointerEventData& e) override {
        note("Click");
        lastClickCount = e.clickCount;
        lastDragging = e.dragging;
    }
    void OnPointerEnter(PointerEventData&) override { note("Enter"); }
    void OnPointerExit(PointerEventData&) override { note("Exit"); }
    void OnInitializePotentialDrag(PointerEventData&) override { note("InitDrag"); }
    void OnBeginDrag(PointerEventData& e) override {
        note("BeginDrag");
        lastDragging = e.dragging;
    }
    void OnDrag(PointerEventData& e) override {
        note("Drag");
        dragPositions.push_back(e.position);
        dragDeltas.push_back(e.delta);
    }
    void OnEndDrag(PointerEventData&) override { note("EndDrag"); }
};

// A pointer-down-only probe, so a test can put press and drag handlers on different objects.
class DownUpProbe : public Behaviour, public PointerDownHandler, public PointerUpHandler {
public:
    // Like Probe's log, this has to be set before a touch arrives. The lines carry a fixed
    // "child:" prefix, which tells them from the "parent:" lines of DragOnly in a shared log.
    std::vector<std::string>* log = nullptr;
    void OnPointerDown(PointerEventData&) override { log->push_back("child:Down"); }
    void OnPointerUp(PointerEventData&) override { log->push_back("child:Up"); }
};

// Takes drags but has no press, release or click handler, so a press can belong to a child while
// the drag that grows out of it belongs to this object.
class DragOnly : public Behaviour, public BeginDragHandler, public DragHandler, public EndDragHandler {
public:
    std::vector<std::string>* log = nullptr;
    void OnBeginDrag(PointerEventData&) override { log->push_back("parent:BeginDrag"); }
    void OnDrag(PointerEventData&) override { log->push_back("parent:Drag"); }
    void OnEndDrag(PointerEventData&) override { log->push_back("parent:EndDrag"); }
};

// Refuses the points inside a hole, as a tutorial mask does.
class HoleFilter : public Behaviour, public RaycastFilter {
public:
    core::Rect hole;
    // False means that the graphic on this object does not take the touch at that point, and the
    // search goes on with what lies below it.
    bool isRaycastLocationValid(core::Vector2 p, Camera*) override { return !hole.contains(p); }
};

// Each test starts with one empty canvas and an empty log. The touch helpers take screen points,
// and the tests place their rectangles in the same units, with x and y growing from the
// rectangle's corner.
class EventSystemTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        canvas = makeCanvas();
    }
    // Makes a button that can be touched: the Image gives it a surface for the raycast to hit, and
    // the Button reacts to the click. Without a parent it goes straight onto the fixture's canvas,
    // where a later sibling lies in front of an earlier one.
    Button* button(const std::string& name, float x, float y, float w, float h, SceneObject* parent = nullptr) {
        SceneObject* o = makeRect(parent ? parent : canvas, name, x, y, w, h);
        o->AddComponent<Image>();
        return o->AddComponent<Button>();
    }
    // Ties a new Probe to the fixture's log. The Probe is returned so that a test can make it
    // throw or read the drag positions and click count it kept.
    Probe* probe(SceneObject* o, std::string tag) {
        auto* p = o->AddComponent<Probe>();
        p->tag = std::move(tag);
        p->log = &log;
        return p;
    }
    SceneObject* canvas = nullptr;
    std::vector<std::string> log;
};

TEST_F(EventSystemTest, ACanvasBringsAnEventSystem) {
    EventSystem* first = EventSystem::current();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->sceneObject().name(), "EventSystem");
    makeCanvas("Second"); // one is enough
    EXPECT_EQ(EventSystem::current(), first);
    first->setEnabled(false); // switched off on purpose: a new canvas does not replace it
    makeCanvas("Third");
    // current() gives nothing while the event system is disabled, although its object still
    // exists. That existing object is what kept the third canvas from making a new one.
    EXPECT_EQ(EventSystem::current(), nullptr);
    // Once the old object is really gone, the next canvas has to bring a fresh event system.
    LifeCycle::DestroyImmediate(&first->sceneObject());
    makeCanvas("Fourth");
    EXPECT_NE(EventSystem::current(), nullptr);
}

TEST_F(EventSystemTest, ATapOnAButtonFiresItsClickEventOnce) {
    Button* b = button("OK", 100, 100, 200, 80);
    std::vector<core::Values> clicks;
    b->clickEvent()->AddListener(recorder(clicks));
    tap(150, 140);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_TRUE(clicks[0].empty());
    tap(50, 50); // beside it
    // The button covers x from 100 to 300 and y from 100 to 180, so this point is just inside. A
    // total of two clicks also proves that the tap beside the button added none.
    tap(299, 179); // inside, at the far corner
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(EventSystemTest, MovingPastTheDragThresholdEndsTheClick) {
    struct Case {
        float moveBy;
        bool clicked;
    };
    // A move of 9 still clicks and a move of 10 does not, so the threshold counts as passed when
    // it is reached. The farthest release is at x = 210, well within the button's 100 to 400, so
    // only the distance can cost the click.
    for (const Case c : {Case{0, true}, Case{9, true}, Case{10, false}, Case{60, false}}) {
        SCOPED_TRACE(c.moveBy);
        Button* b = button("B", 100, 100, 300, 100);
        std::vector<core::Values> clicks;
        b->clickEvent()->AddListener(recorder(clicks));
        down(150, 150);
        move(150 + c.moveBy, 150);
        up(150 + c.moveBy, 150);
        EXPECT_EQ(clicks.size(), c.clicked ? 1u : 0u);
        // Removed at once, so that the next case does not lay its button over this one.
        LifeCycle::DestroyImmediate(&b->sceneObject());
    }
}

TEST_F(EventSystemTest, ADragGoesToTheDragTargetAndIsNoClick) {
    SceneObject* o = makeRect(canvas, "Draggable", 0, 0, 400, 400);
    o->AddComponent<Image>();
    Probe* p = probe(o, "P");
    down(100, 100);
    move(105, 100); // under the threshold: nothing yet
    move(130, 100);
    move(150, 120);
    up(150, 120);
    // The move to 130 passes the threshold and gives both BeginDrag and the first Drag. On release
    // Up comes before EndDrag, and Exit comes last because a lifted finger is no longer over
    // anything. There is no Click, although the finger went down and up on the same object.
    EXPECT_EQ(log, (std::vector<std::string>{"P:Enter", "P:Down", "P:InitDrag", "P:BeginDrag", "P:Drag", "P:Drag", "P:Up",
                                             "P:EndDrag", "P:Exit"}));
    ASSERT_EQ(p->dragPositions.size(), 2u);
    EXPECT_EQ(p->dragPositions[1], (core::Vector2{150, 120}));
    // The delta counts from the previous move and not from the press: (150, 120) less (130, 100)
    // is (20, 20).
    EXPECT_EQ(p->dragDeltas[1], (core::Vector2{20, 20}));
    // The data of a finger can still be read after it is lifted: the press position stays, while
    // the dragging flag is already cleared.
    PointerEventData* e = EventSystem::current()->pointer(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->pressPosition, (core::Vector2{100, 100}));
    EXPECT_FALSE(e->dragging);
}

TEST_F(EventSystemTest, APressedObjectThatIsNotTheDragTargetHearsUpWhenTheDragStarts) {
    SceneObject* parent = makeRect(canvas, "List", 0, 0, 400, 400);
    parent->AddComponent<Image>();
    parent->AddComponent<DragOnly>()->log = &log;
    SceneObject* child = makeRect(parent, "Item", 50, 50, 100, 100);
    child->AddComponent<Image>();
    child->AddComponent<DownUpProbe>()->log = &log;
    down(100, 100);
    // A move of 40 is past the threshold, so the drag starts here. The pressed child has no drag
    // handlers, so the drag goes to the list above it.
    move(100, 140);
    // This point is outside the child, which ends at y = 150, yet the drag stays with the list
    // that began it.
    move(100, 160);
    up(100, 160);
    // The child gets its Up between BeginDrag and the first Drag, and no second one when the
    // finger is lifted. A control in a scrolling list can thus drop its pressed look as soon as
    // scrolling begins.
    EXPECT_EQ(log, (std::vector<std::string>{"child:Down", "parent:BeginDrag", "child:Up", "parent:Drag", "parent:Drag",
                                             "parent:EndDrag"}));
}

TEST_F(EventSystemTest, EventsBubbleToTheNearestHandlerAbove) {
    Button* b = button("Panel", 0, 0, 400, 400);
    SceneObject* label = makeRect(&b->sceneObject(), "Label", 10, 10, 100, 30);
    label->AddComponent<Image>(); // hit, but handles nothing
    std::vector<core::Values> clicks;
    b->clickEvent()->AddListener(recorder(clicks));
    // The label covers x from 10 to 110 and y from 10 to 40, so it is hit first; the click then
    // climbs to the button on its parent.
    tap(20, 20);
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(EventSystemTest, ATapTogglesAToggle) {
    SceneObject* o = makeRect(canvas, "Sound", 100, 100, 60, 60);
    o->AddComponent<Image>();
    // The mark covers the whole toggle, so a touch that lands on it has to bubble up to the Toggle
    // on the parent.
    SceneObject* mark = makeRect(o, "Checkmark", 0, 0, 60, 60);
    Image* check = mark->AddComponent<Image>();
    Toggle* t = o->AddComponent<Toggle>();
    // Handing over the graphic applies the current state at once, which is why the mark is already
    // faded out before the first tap.
    t->setGraphic(check);
    std::vector<core::Values> changes;
    t->onValueChanged()->AddListener(recorder(changes));
    EXPECT_EQ(check->fadeColor().a, 0.0f); // off: the mark is hidden
    tap(130, 130);
    EXPECT_TRUE(t->isOn());
    tap(130, 130);
    EXPECT_FALSE(t->isOn());
    ASSERT_EQ(changes.size(), 2u);
    // Listeners get the new state as their single argument, first true and then false.
    EXPECT_EQ(changes[0], (core::Values{core::Value(true)}));
    EXPECT_EQ(changes[1], (core::Values{core::Value(false)}));
}

TEST_F(EventSystemTest, ARaycastFilterLetsATouchThroughToWhatLiesBelow) {
    Button* below = button("Target", 100, 100, 100, 100);
    SceneObject* mask = makeRect(canvas, "Mask", 0, 0, 800, 600); // on top: a later sibling
    mask->AddComponent<Image>();
    mask->AddComponent<HoleFilter>()->hole = {100, 100, 100, 100};
    std::vector<core::Values> clicks;
    below->clickEvent()->AddListener(recorder(clicks));
    tap(150, 150); // in the hole: through to the button
    EXPECT_EQ(clicks.size(), 1u);
    // An empty hole contains no point, so the filter now accepts the touch and the mask covers the
    // button.
    mask->GetComponent<HoleFilter>()->hole = {0, 0, 0, 0};
    tap(150, 150); // the mask takes it
    EXPECT_EQ(clicks.size(), 1u);
    // The filter still accepts the point, but without a raycast target on the mask there is
    // nothing left to stop the touch.
    mask->GetComponent<Image>()->setRaycastTarget(false);
    tap(150, 150); // a graphic that is no raycast target takes nothing
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(EventSystemTest, TheFrontMostGraphicTakesTheTouch) {
    Button* back = button("Back", 0, 0, 300, 300);
    Button* front = button("Front", 100, 100, 300, 300);
    SceneObject* popup = makeCanvas("Popup", 5);
    Button* top = button("Top", 250, 250, 100, 100, popup);
    // A canvas with a higher sorting order lies over one made later with a lower one.
    SceneObject* lower = makeCanvas("Lower", -1);
    Button* hidden = button("Hidden", 250, 250, 100, 100, lower);
    std::vector<core::Values> b, f, t, h;
    back->clickEvent()->AddListener(recorder(b));
    front->clickEvent()->AddListener(recorder(f));
    top->clickEvent()->AddListener(recorder(t));
    hidden->clickEvent()->AddListener(recorder(h));
    // The three taps peel the stack: (50, 50) lies on Back alone, (150, 150) on Back and its later
    // sibling Front, and (300, 300) on Front, Top and Hidden, where Top wins through its canvas's
    // sorting order of 5.
    tap(50, 50);
    tap(150, 150);
    tap(300, 300);
    EXPECT_EQ(b.size(), 1u);
    EXPECT_EQ(f.size(), 1u);
    EXPECT_EQ(t.size(), 1u);
    // Hidden was made last and has the same rectangle as Top, so creation order alone would have
    // put it in front.
    EXPECT_EQ(h.size(), 0u);
}

TEST_F(EventSystemTest, ANonInteractableButtonTakesNoClickButItsObjectStillHearsPressAndRelease) {
    Button* b = button("Off", 0, 0, 100, 100);
    b->setInteractable(false);
    // The probe sits on the same object as the button, so both are offered the same events.
    probe(&b->sceneObject(), "P");
    std::vector<core::Values> clicks;
    b->clickEvent()->AddListener(recorder(clicks));
    tap(50, 50);
    EXPECT_TRUE(clicks.empty());
    // Being not interactable is the button's own affair. The event system still sends the full
    // sequence to the object, Click included, and the button simply does not pass its click on.
    EXPECT_EQ(log, (std::vector<std::string>{"P:Enter", "P:Down", "P:InitDrag", "P:Up", "P:Click", "P:Exit"}));
}

TEST_F(EventSystemTest, TwoQuickTapsCountTwoClicks) {
    SceneObject* o = makeRect(canvas, "Icon", 0, 0, 100, 100);
    o->AddComponent<Image>();
    Probe* p = probe(o, "P");
    tap(50, 50);
    EXPECT_EQ(p->lastClickCount, 1);
    tap(50, 50); // 0.04 s later
    EXPECT_EQ(p->lastClickCount, 2);
    // Twenty idle frames outlast the time allowed between the taps of a double click, so the count
    // starts again at 1.
    for (int i = 0; i < 20; ++i) frame();
    tap(50, 50);
    EXPECT_EQ(p->lastClickCount, 1);
}

TEST_F(EventSystemTest, AFailingHandlerIsLoggedAndTheTouchGoesOn) {
    Button* b = button("B", 0, 0, 100, 100);
    // The throwing handler shares its object with the button, so the button's click depends on the
    // touch surviving the failed press.
    probe(&b->sceneObject(), "P")->throwOnDown = true;
    std::vector<core::Values> clicks;
    b->clickEvent()->AddListener(recorder(clicks));
    tap(50, 50);
    EXPECT_EQ(clicks.size(), 1u);
    // One failed press gives one logged error, and it carries the text of the exception.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("down failed"), std::string::npos);
}

TEST_F(EventSystemTest, PressingAControlSelectsItAndPressingNothingClearsTheSelection) {
    SceneObject* field = makeRect(canvas, "Name", 0, 0, 200, 40);
    field->AddComponent<Image>();
    auto* input = field->AddComponent<InputField>();
    Button* b = button("Go", 300, 0, 100, 40);
    EventSystem* es = EventSystem::current();
    tap(50, 20);
    EXPECT_EQ(es->currentSelectedObject(), field);
    EXPECT_TRUE(EventSystem::selectedIsInputField());
    // Carrying the field is what counts, enabled or not.
    input->setEnabled(false);
    EXPECT_TRUE(EventSystem::selectedIsInputField());
    // Switched on again before the next tap, so that the selection moves away from a working
    // field.
    input->setEnabled(true);
    tap(350, 20);
    EXPECT_EQ(es->currentSelectedObject(), &b->sceneObject());
    EXPECT_FALSE(EventSystem::selectedIsInputField());
    // No graphic lies at this point, and a press on nothing clears the selection instead of
    // leaving the button selected.
    tap(700, 500);
    EXPECT_EQ(es->currentSelectedObject(), nullptr);
}

TEST_F(EventSystemTest, APointerIsOverTheUserInterfaceOnlyAboveARaycastTarget) {
    button("B", 0, 0, 100, 100);
    EventSystem* es = EventSystem::current();
    // The finger stays down during the checks, with an id other than 0 so that a lookup of the
    // wrong pointer would show.
    down(50, 50, 3);
    EXPECT_TRUE(es->IsPointerOverObject(3));
    // Asked without an id, it also answers true, although the only finger down has id 3.
    EXPECT_TRUE(es->IsPointerOverObject());
    // An id that has never touched gives false and not an error.
    EXPECT_FALSE(es->IsPointerOverObject(4));
    // Leaving the button is enough to change the answer; the finger is still pressed.
    move(500, 500, 3);
    EXPECT_FALSE(es->IsPointerOverObject(3));
    up(500, 500, 3);
}

TEST_F(EventSystemTest, TwoTouchesAreTrackedApart) {
    Button* a = button("A", 0, 0, 100, 100);
    Button* b = button("B", 200, 0, 100, 100);
    std::vector<core::Values> ca, cb;
    a->clickEvent()->AddListener(recorder(ca));
    b->clickEvent()->AddListener(recorder(cb));
    down(50, 50, 0);
    // Finger 1 goes down while finger 0 is held. With shared press data, this would overwrite the
    // press on the first button.
    down(250, 50, 1);
    // Released where it was pressed, so this finger clicks even though the other is still down.
    up(250, 50, 1);
    move(50, 200, 0); // finger 0 drags off its button
    up(50, 200, 0);
    EXPECT_EQ(ca.size(), 0u);
    EXPECT_EQ(cb.size(), 1u);
}

} // namespace

namespace {

TEST_F(EventSystemTest, AnAlphaThresholdLetsTouchesThroughTransparentTexels) {
    Button* below = button("Below", 0, 0, 200, 200);
    // A round-ish sprite: transparent on its left half.
    auto t = std::make_shared<Texture2D>(2, 1);
    t->setPixel(0, 0, {1, 1, 1, 0});
    t->setPixel(1, 0, {1, 1, 1, 1});
    Button* top = button("Top", 0, 0, 200, 200);
    Image* img = top->GetComponent<Image>();
    img->setSprite(t->sprite());
    std::vector<core::Values> a, b;
    below->clickEvent()->AddListener(recorder(a));
    top->clickEvent()->AddListener(recorder(b));
    tap(50, 100); // no threshold: the whole rectangle takes touches
    img->alphaHitTestMinimumThreshold = 0.5f;
    // The texel here has alpha 0, which is under 0.5, so the touch passes to the button below.
    tap(50, 100);
    tap(150, 100);
    EXPECT_EQ(a.size(), 1u);
    // Top took the first tap, before the threshold was set, and the last one, on its solid half.
    EXPECT_EQ(b.size(), 2u);
}

} // namespace
