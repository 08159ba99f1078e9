// Transforms: the hierarchy they walk, local and world space, and the layout of rectangle transforms.
#include "../SceneTestSupport.h"

#include "core/Error.h"
#include "engine/scene/RectTransform.h"

namespace scenetest {
namespace {

using core::Vector2;
using core::Vector3;

// Compares each component within 0.0001, since rotations and divisions by scale leave small
// rounding errors.
void expectNear(Vector3 a, Vector3 b, const char* what = "") {
    EXPECT_NEAR(a.x, b.x, 1e-4) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4) << what;
}

using TransformTest = EngineFixture;

TEST_F(TransformTest, ChildrenAreOrderedAndFoundByPath) {
    Transform* root = SceneObject::New("Root")->transform();
    Transform* a = SceneObject::New("a")->transform();
    Transform* b = SceneObject::New("b")->transform();
    Transform* c = SceneObject::New("c")->transform();
    // Children are numbered in the order they are attached, so a gets index 0 and b index 1.
    a->SetParent(root);
    b->SetParent(root);
    c->SetParent(a);
    EXPECT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->GetChild(0), a);
    EXPECT_EQ(root->GetChild(1), b);
    EXPECT_EQ(root->Find("a/c"), c);
    EXPECT_EQ(root->Find("b"), b);
    EXPECT_EQ(root->Find("c"), nullptr); // only direct children at each step
    EXPECT_EQ(root->Find("a/x"), nullptr);
    EXPECT_EQ(c->root(), root);
    EXPECT_TRUE(c->IsChildOf(root));
    EXPECT_FALSE(root->IsChildOf(c));
    try {
        root->GetChild(2);
        ADD_FAILURE() << "GetChild(2) should fail";
    } catch (const core::Error& e) {
        EXPECT_STREQ(e.what(), "GetChild: index 2 is out of range (\"Root\" has 2 children)");
    }
    // Moves b to index 0 and pushes a to 1; neither changes its parent.
    b->SetAsFirstSibling();
    EXPECT_EQ(root->GetChild(0), b);
    EXPECT_EQ(a->GetSiblingIndex(), 1);
    // The chain is root, a, c, so this would close a loop that walks such as root() could never
    // leave. The refusal must come before any link is changed, which the next line checks.
    EXPECT_THROW(root->SetParent(c), core::Error); // under its own grandchild
    EXPECT_EQ(c->root(), root);
    // Moving to the root of the scene.
    c->SetParent(nullptr);
    EXPECT_EQ(c->parent(), nullptr);
    EXPECT_EQ(a->childCount(), 0);
}

// The second argument of SetParent decides what survives: false keeps the local values, so the
// object moves in the world; true keeps the world values and recomputes the local ones.
TEST_F(TransformTest, WorldSpaceFollowsTheParentAndSetParentCanKeepIt) {
    Transform* parent = SceneObject::New("P")->transform();
    parent->setLocalPosition({10, 0, 0});
    parent->setLocalEulerAngles({0, 0, 90});
    parent->setLocalScale({2, 2, 2});
    Transform* child = SceneObject::New("C")->transform();
    child->setLocalPosition({1, 0, 0});

    child->SetParent(parent, false); // local values stay
    expectNear(child->localPosition(), {1, 0, 0});
    // The parent scales first, then turns, then moves: (1, 0, 0) becomes (2, 0, 0), a quarter turn
    // about z makes it (0, 2, 0), and adding (10, 0, 0) gives (10, 2, 0).
    expectNear(child->position(), {10, 2, 0}, "scaled, turned a quarter and moved");
    expectNear(child->eulerAngles(), {0, 0, 90});
    expectNear(child->lossyScale(), {2, 2, 2});

    child->SetParent(nullptr, true); // the world values stay
    expectNear(child->position(), {10, 2, 0});
    expectNear(child->localScale(), {2, 2, 2});
    // Going back under the parent undoes the same steps in reverse, so the local position and
    // scale the child started with return.
    child->SetParent(parent, true);
    expectNear(child->localPosition(), {1, 0, 0});
    expectNear(child->localScale(), {1, 1, 1});

    child->setPosition({10, 0, 4});
    // The inverse path: (10, 0, 4) less the parent's position is (0, 0, 4), the turn about z
    // leaves that alone, and dividing by the scale of 2 gives (0, 0, 2).
    expectNear(child->localPosition(), {0, 0, 2});
    expectNear(parent->InverseTransformPoint(parent->TransformPoint({3, -1, 5})), {3, -1, 5});
    // Three different angles at once, so a mix-up in the order of the axes between setting and
    // reading would show.
    child->setLocalEulerAngles({30, 45, 60});
    expectNear(child->localEulerAngles(), {30, 45, 60});
}

// The layout inputs of a rectangle and the two opposite world corners they must give on an 800 by
// 600 root.
struct LayoutCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    Vector3 bottomLeft, topRight;
};

// Size is the span between the anchors plus sizeDelta. "Stretched, inset" spans 800 by 600, less
// 20 each way is 780 by 580, centred from (10, 10) to (790, 590). "Top bar" has no vertical span,
// so its height is 80, and with the pivot at its top edge it hangs from 600 down to 520.
TEST_F(TransformTest, RectanglesAreLaidOutByAnchorsPivotAndSize) {
    // A root rectangle has no parent to measure its anchors against and uses the screen instead,
    // so the size is set before anything is laid out.
    RectTransform::setScreenSize({800, 600});
    SceneObject* canvas = SceneObject::New("Canvas");
    auto* root = canvas->AddComponent<RectTransform>();
    root->setAnchorMin({0, 0});
    root->setAnchorMax({1, 1});
    root->setSizeDelta({0, 0});
    root->setAnchoredPosition({0, 0});
    // Corners run clockwise from the bottom left: bottom left, top left, top right, bottom right.
    // The cases below use 0 and 2, the opposite ones.
    const auto rc = root->GetWorldCorners();
    expectNear(rc[0], {0, 0, 0}, "root fills the screen");
    expectNear(rc[1], {0, 600, 0});
    expectNear(rc[2], {800, 600, 0});
    expectNear(rc[3], {800, 0, 0});
    // The rect is relative to the pivot, here the middle of the 800 by 600 area, so it starts at
    // (-400, -300).
    EXPECT_EQ(root->rect(), (core::Rect{-400, -300, 800, 600}));

    const LayoutCase cases[] = {
        {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {100, 50}, {0, 0}, {350, 275, 0}, {450, 325, 0}},
        {"bottom left", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 20}, {10, 20, 0}, {110, 70, 0}},
        {"stretched, inset", {0, 0}, {1, 1}, {.5f, .5f}, {-20, -20}, {0, 0}, {10, 10, 0}, {790, 590, 0}},
        {"top right", {1, 1}, {1, 1}, {1, 1}, {100, 100}, {-5, -5}, {695, 495, 0}, {795, 595, 0}},
        {"top bar", {0, 1}, {1, 1}, {.5f, 1}, {0, 80}, {0, 0}, {0, 520, 0}, {800, 600, 0}},
    };
    for (const LayoutCase& c : cases) {
        auto* rt = SceneObject::New(c.name)->AddComponent<RectTransform>();
        rt->SetParent(root, false);
        rt->setAnchorMin(c.anchorMin);
        rt->setAnchorMax(c.anchorMax);
        rt->setPivot(c.pivot);
        rt->setSizeDelta(c.sizeDelta);
        rt->setAnchoredPosition(c.anchoredPosition);
        const auto corners = rt->GetWorldCorners();
        expectNear(corners[0], c.bottomLeft, c.name);
        expectNear(corners[2], c.topRight, c.name);
        EXPECT_NEAR(rt->rect().width, c.topRight.x - c.bottomLeft.x, 1e-4) << c.name;
        // offsetMin/offsetMax describe the same layout: setting them back changes nothing.
        const Vector2 lo = rt->offsetMin(), hi = rt->offsetMax();
        rt->setOffsetMin(lo);
        rt->setOffsetMax(hi);
        expectNear(rt->GetWorldCorners()[0], c.bottomLeft, c.name);
    }
}

TEST_F(TransformTest, TheRootAreaCanBeSetByTheUserInterfaceLayer) {
    // Replaces the screen as the area for roots, with one not starting at the origin. The callback
    // is shared by all root rectangles, so it is taken out again below, or later tests would be
    // laid out in it.
    RectTransform::setRootArea([](const RectTransform&) { return core::Rect{-100, -50, 200, 100}; });
    auto* root = SceneObject::New("Canvas")->AddComponent<RectTransform>();
    root->setAnchorMin({0, 0});
    root->setAnchorMax({1, 1});
    root->setSizeDelta({0, 0});
    root->transform()->setLocalScale({2, 2, 1});
    const auto corners = root->GetWorldCorners();
    RectTransform::setRootArea(nullptr);
    // The area is centred on (0, 0), so the root's own scale of 2 doubles its corners: (-100, -50)
    // becomes (-200, -100).
    expectNear(corners[0], {-200, -100, 0});
    expectNear(corners[2], {200, 100, 0});
}

// The swap must carry over everything tied to the old transform: its values, its children with
// their link back to the parent, and its place at the front of the component list.
TEST_F(TransformTest, AddingARectTransformReplacesThePlainOneInPlace) {
    SceneObject* o = SceneObject::New("O");
    o->transform()->setLocalPosition({5, 6, 7});
    Transform* child = SceneObject::New("K")->transform();
    child->SetParent(o->transform());
    // A reference that doesn't keep its target alive: it turns false once the old transform is
    // gone.
    core::ObjectRef old(o->transform()->shared_from_this());

    Component* rt = o->AddComponent("RectTransform");
    ASSERT_NE(dynamic_cast<RectTransform*>(rt), nullptr);
    EXPECT_EQ(o->transform(), rt);
    EXPECT_EQ(o->components().front().get(), rt);
    EXPECT_FALSE(old);
    expectNear(o->transform()->localPosition(), {5, 6, 7});
    EXPECT_EQ(o->transform()->GetChild(0), child);
    EXPECT_EQ(child->parent(), o->transform());
    // An object has one transform, so asking for another returns the present one. A plain
    // Transform counts as present too, because a RectTransform is one, and adding it doesn't turn
    // the rectangle back.
    EXPECT_EQ(o->AddComponent("RectTransform"), rt);
    EXPECT_EQ(o->AddComponent("Transform"), rt);
    EXPECT_EQ(o->GetComponent("Transform"), rt);
}

} // namespace
} // namespace scenetest
