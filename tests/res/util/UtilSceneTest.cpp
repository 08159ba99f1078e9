/*
 * Exercises the scene helpers on small hierarchies: lookups by path, lookups of a component,
 * clearing children and replacing components. The helpers take script values, so objects are
 * wrapped first. Removals are checked after an engine tick, and the engine is reset after each
 * test because its scene is shared.
 */
#include <gtest/gtest.h>

#include "engine/object/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "host/LuaCoroutine.h"
#include "res/util/Util.h"

using namespace hearth;
using res::Util;

namespace {

// An empty component type of the test's own, so a lookup for it can match just what the test
// added.
class Marker : public engine::Component {};

// Shares ownership with the object's existing owner; shared_from_this requires that a shared
// pointer already holds the object.
core::Value valueOf(engine::EngineObject* o) { return core::Value(std::static_pointer_cast<core::Object>(o->shared_from_this())); }

engine::SceneObject* child(engine::SceneObject* parent, const char* name) {
    engine::SceneObject* c = engine::SceneObject::New(name);
    c->transform()->SetParent(parent->transform(), false);
    return c;
}

class UtilSceneTest : public ::testing::Test {
protected:
    void TearDown() override { engine::Engine::instance().reset(); }
};

} // namespace

TEST_F(UtilSceneTest, ChildAndPeerLookUpPathsFromAnObjectOrItsTransform) {
    engine::SceneObject* root = engine::SceneObject::New("Root");
    engine::SceneObject* a = child(root, "A");
    engine::SceneObject* b = child(a, "B");
    engine::SceneObject* sibling = child(root, "Sibling");
    EXPECT_EQ(Util::Child(valueOf(root), "A/B"), b);
    EXPECT_EQ(Util::Child(valueOf(root->transform()), "A/B"), b);
    EXPECT_EQ(Util::Child(valueOf(root), "A/Nope"), nullptr);
    // The path starts at the parent of the given object, so "Sibling" is found from "A".
    EXPECT_EQ(Util::Peer(valueOf(a), "Sibling"), sibling);
    EXPECT_EQ(Util::Peer(valueOf(root), "A"), nullptr); // a root has no parent
    EXPECT_EQ(Util::Child(core::Value(), "A"), nullptr);
    a->AddComponent<Marker>();
    EXPECT_NE(Util::Get<Marker>(valueOf(root), "A"), nullptr);
    // The object exists but lacks the component, which gives null just as a missing path does.
    EXPECT_EQ(Util::Get<Marker>(valueOf(root), "Sibling"), nullptr);
}

TEST_F(UtilSceneTest, ClearChildDestroysEveryChildAndAddReplacesComponents) {
    engine::SceneObject* root = engine::SceneObject::New("Root");
    for (const char* n : {"1", "2", "3"}) child(root, n);
    Util::ClearChild(root->transform());
    // A null transform is accepted and changes nothing.
    Util::ClearChild(nullptr);
    engine::Engine::instance().tick(0.02);
    EXPECT_EQ(root->transform()->childCount(), 0);

    Marker* first = root->AddComponent<Marker>();
    Marker* second = Util::Add<Marker>(valueOf(root));
    // The existing component is not handed back; a new one is made, and after the tick it is the
    // one left.
    EXPECT_NE(first, second);
    engine::Engine::instance().tick(0.02);
    EXPECT_EQ(root->GetComponents<Marker>().size(), 1u);
    EXPECT_EQ(Util::Add<Marker>(core::Value()), nullptr);
}
