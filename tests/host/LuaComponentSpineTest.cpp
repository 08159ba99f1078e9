// The script component's skeleton adders: PlaySpineAni starts the animation and calls the table's function
// with the track entry at each completion; SpineAddUserEvent calls it with each user event's name; a
// missing graphic adds nothing, and nothing is called once the table is gone.
#include <gtest/gtest.h>

#include "../engine/skeleton/SkeletonTestSupport.h"
#include "engine/object/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/skeleton/SkeletonTracks.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "engine/skeleton/TrackEntry.h"
#include "host/HostServices.h"
#include "host/LuaComponent.h"

using namespace skeletontest;

namespace {

class EmptyTable : public core::ScriptTable {
public:
    core::Value get(std::string_view) const override { return {}; }
    core::Value get(std::int64_t) const override { return {}; }
    void set(std::string_view, const core::Value&) override {}
    void set(std::int64_t, const core::Value&) override {}
    std::size_t length() const override { return 0; }
};

class LuaComponentSpineTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = host::HostServices::callFunction;
        host::HostServices::callFunction = [this](const std::string& name, const core::Values& args) -> std::optional<core::Values> {
            if (name == "MainCall") calls.push_back(args);
            return core::Values{};
        };
        SceneObject* panel = SceneObject::New("Panel");
        lc = panel->AddComponent<host::LuaComponent>();
        lc->inst = std::make_shared<EmptyTable>();
        SceneObject* hero = SceneObject::New("Hero");
        graphic = hero->AddComponent<SkeletonGraphic>();
        graphic->setSkeletonData(readSkeleton());
        heroTransform = core::Value(std::static_pointer_cast<core::Object>(hero->transform()->shared_from_this()));
    }
    void TearDown() override {
        host::HostServices::callFunction = saved;
        engine::Engine::instance().reset();
    }
    host::HostServices::ScriptCall saved;
    std::vector<core::Values> calls;
    host::LuaComponent* lc = nullptr;
    SkeletonGraphic* graphic = nullptr;
    core::Value heroTransform;
};

TEST_F(LuaComponentSpineTest, PlaySpineAniStartsTheAnimationAndReportsEveryCompletion) {
    lc->PlaySpineAni(heroTransform, "short", true, "OnDone");
    auto entry = graphic->state()->getCurrent(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->animation->name, "short");
    EXPECT_TRUE(entry->loop);
    graphic->player.update(1.25f); // two loops of 0.5 s
    ASSERT_EQ(calls.size(), 2u);
    ASSERT_EQ(calls[0].size(), 4u);
    EXPECT_EQ(calls[0][0], core::Value("ClassCall"));
    EXPECT_EQ(calls[0][2], core::Value("OnDone"));
    EXPECT_EQ(calls[0][3].as<TrackEntry>(), entry.get());

    lc->inst = nullptr; // the table is gone: nothing is called
    graphic->player.update(0.5f);
    EXPECT_EQ(calls.size(), 2u);
    lc->PlaySpineAni(core::Value(), "short", true, "OnDone"); // a missing graphic adds nothing
}

TEST_F(LuaComponentSpineTest, SpineAddUserEventReportsEachEventByName) {
    lc->SpineAddUserEvent(heroTransform, "OnEvent");
    lc->SpineAddUserEvent(heroTransform, "OnEvent"); // added twice: called twice
    graphic->state()->setAnimation(0, "wave", false);
    graphic->player.update(0.75f);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0][2], core::Value("OnEvent"));
    EXPECT_EQ(calls[0][3], core::Value("begin"));
    EXPECT_EQ(calls[2][3], core::Value("step"));
    EXPECT_EQ(calls[3][3], core::Value("step"));
}

} // namespace
