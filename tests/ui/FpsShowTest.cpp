/*
 * Checks the frame-rate readout without waiting for real time. Each simulated frame moves the
 * engine's static real-time clock forward and then calls Update, so Start must run after the clock
 * is set. The label is read only after LateUpdate.
 */
#include <gtest/gtest.h>

#include "engine/object/Engine.h"
#include "engine/object/Time.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Text.h"
#include "ui/FpsShow.h"

using namespace hearth;

namespace {

struct FpsShowTest : ::testing::Test {
    void TearDown() override { engine::Engine::instance().reset(); }
    // One frame of `dt` real seconds.
    static void frame(ui::FpsShow& f, double dt) {
        engine::Time::realtimeSinceStartup += dt;
        f.Update();
    }
};

} // namespace

TEST_F(FpsShowTest, CountsFramesOverASecondAndHoldsWhilePaused) {
    engine::Time::realtimeSinceStartup = 10;
    auto* f = engine::SceneObject::New("fps")->AddComponent<ui::FpsShow>();
    f->Start();
    // 29 frames of 0.025 s make 0.725 s; the next 11 bring it to 1 s at frame 40, which sets the
    // rate and returns the counter to 0.
    for (int i = 0; i < 29; ++i) frame(*f, 0.025);
    EXPECT_EQ(f->m_FPS, 0) << "less than a second has passed";
    for (int i = 0; i < 11; ++i) frame(*f, 0.025);
    EXPECT_EQ(f->m_FPS, 40) << "40 frames in one second";
    EXPECT_EQ(f->m_FrameUpdate, 0);

    engine::Time::timeScale = 0;
    for (int i = 0; i < 100; ++i) frame(*f, 0.1);
    EXPECT_EQ(f->m_FPS, 40) << "paused: the readout keeps its value";
    EXPECT_EQ(f->m_FrameUpdate, 0);
    engine::Time::timeScale = 1;
    // The pause's real time counts into the first interval after it: 1 frame over 10.1 s.
    frame(*f, 0.1);
    // 1 / 10.1 is about 0.1, which the readout holds as 0.
    EXPECT_EQ(f->m_FPS, 0);

    f->LateUpdate();
    EXPECT_EQ(f->label(), "FPS: 0");
    engine::Text* text = f->sceneObject().transform()->GetChild(0)->GetChild(0)->sceneObject().GetComponent<engine::Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "FPS: 0");
    EXPECT_EQ(text->fontSize(), 24);
    EXPECT_EQ(text->color(), (core::Color{1, 0, 0, 1}));
}
