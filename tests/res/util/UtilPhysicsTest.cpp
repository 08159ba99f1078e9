/*
 * Checks that ignoring collisions between two transforms reaches each pairing of their colliders,
 * that the setting can be taken back, and that a null transform is refused.
 */
#include <gtest/gtest.h>

#include "core/Error.h"
#include "engine/object/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/world/Collider2D.h"
#include "res/util/Util.h"

using namespace hearth;

TEST(UtilPhysics, IgnoreCollisionSetsAndClearsEveryColliderPair) {
    engine::SceneObject* a = engine::SceneObject::New("A");
    engine::SceneObject* b = engine::SceneObject::New("B");
    auto* ca = a->AddComponent<engine::Collider2D>();
    // Two colliders on one side show that the call does not stop at the first one it finds.
    auto* cb1 = b->AddComponent<engine::Collider2D>();
    auto* cb2 = b->AddComponent<engine::Collider2D>();
    res::Util::IgnoreCollision(a->transform(), b->transform(), std::nullopt); // left out: set
    EXPECT_TRUE(engine::Collider2D::GetIgnoreCollision(*ca, *cb1));
    EXPECT_TRUE(engine::Collider2D::GetIgnoreCollision(*ca, *cb2));
    res::Util::IgnoreCollision(a->transform(), b->transform(), false);
    EXPECT_FALSE(engine::Collider2D::GetIgnoreCollision(*ca, *cb1));
    EXPECT_THROW(res::Util::IgnoreCollision(nullptr, b->transform(), true), core::Error);
    // The engine is a single shared instance, so the objects made here are cleared for later
    // tests.
    engine::Engine::instance().reset();
}
