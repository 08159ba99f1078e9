#include <gtest/gtest.h>

#include "engine/object/Engine.h"
#include "engine/object/LifeCycle.h"
#include "engine/scene/SceneObject.h"
#include "res/util/MonoSingleton.h"

using namespace hearth;

namespace {
class Hud : public res::MonoSingleton<Hud> {};
class Radar : public res::MonoSingleton<Radar> {};
} // namespace

TEST(MonoSingleton, TheLastCreatedWinsAndADestroyedOneStaysTheInstance) {
    EXPECT_EQ(Hud::Instance(), nullptr);
    Hud* first = engine::SceneObject::New("A")->AddComponent<Hud>();
    EXPECT_EQ(Hud::Instance(), first);
    Hud* second = engine::SceneObject::New("B")->AddComponent<Hud>();
    EXPECT_EQ(Hud::Instance(), second);
    EXPECT_EQ(Radar::Instance(), nullptr); // each T has its own
    engine::LifeCycle::DestroyImmediate(&second->sceneObject());
    // Nothing clears it: the instance is the destroyed component, which says so (no dangling pointer).
    ASSERT_EQ(Hud::Instance(), second);
    EXPECT_TRUE(Hud::Instance()->destroyed());
    engine::Engine::instance().reset();
}
