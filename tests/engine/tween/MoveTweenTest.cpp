// Moves of a position play their common frame through their own direct code: frame by frame they must show
// exactly what a general value tween of the same position shows, for every kind of time line and control,
// in local and in world space (under a moved, scaled parent, where the two differ).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../SceneTestSupport.h"
#include "engine/object/LifeCycle.h"
#include "engine/object/Time.h"
#include "engine/tween/MoveTween.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"

using namespace scenetest;

namespace {

// Plays two tweens of the same position side by side, one made by TransformTweens and one built
// from a getter and a setter, and compares coordinates and state after each simulated frame. Each
// case applies its settings and controls to both, so the pair differs just in the way it is
// played. Callbacks are kept as text with their frame number and compared when the run is over. A
// second test destroys the moving object between two frames and checks that its tween ends.
class MoveTweenTest : public EngineFixture {
protected:
    // The parent's offset and scale put local (1, 1, 0) at world (3 + 2 * 1, -2 + 2 * 1, 1 + 2 *
    // 0) = (5, 0, 1). The local position is set after SetParent, so it counts from the parent.
    Transform* child(const std::string& name) {
        SceneObject* parent = SceneObject::New(name + " parent");
        parent->transform()->setLocalPosition({3, -2, 1});
        parent->transform()->setLocalScale({2, 2, 2});
        SceneObject* o = SceneObject::New(name);
        o->transform()->SetParent(parent->transform(), false);
        o->transform()->setLocalPosition({1, 1, 0});
        return o->transform();
    }
};

// Either function may be empty: the loop tests each before calling it.
struct Case {
    const char* name;
    std::function<void(Tween&)> set;          // settings made before the first frame
    std::function<void(Tween&, int)> atFrame; // controls called before a frame
};

TEST_F(MoveTweenTest, EveryFrameShowsWhatTheGeneralPathShows) {
    // At a time scale of 0.5 a tick of 0.03 s is 0.015 s of tween time, so a plain run of 0.4 s
    // ends in frame 27 (0.405 s), or in frame 14 on unscaled time. The 40 frames cover 0.6 s,
    // which takes the looping cases over one boundary and leaves them still running.
    const Case cases[] = {
        {"linear", [](Tween& t) { t.setEase(Ease::Linear); }, nullptr},
        {"eased with a delay", [](Tween& t) { t.setEase(Ease::InOutBack).setDelay(0.13f); }, nullptr},
        {"back and forth", [](Tween& t) { t.setEase(Ease::OutQuad).setLoops(3, LoopType::Yoyo); }, nullptr},
        {"incremental", [](Tween& t) { t.setEase(Ease::InSine).setLoops(-1, LoopType::Incremental); }, nullptr},
        {"restart", [](Tween& t) { t.setEase(Ease::OutBounce).setLoops(2, LoopType::Restart); }, nullptr},
        {"unscaled time", [](Tween& t) { t.setUpdate(true); }, nullptr},
        {"from", [](Tween& t) { t.from(); }, nullptr},
        {"paused and played",
         nullptr,
         [](Tween& t, int frame) {
             // Controls come before the tick, so frames 5 to 8 stand still and the run ends in
             // frame 31 instead of 27.
             if (frame == 5) t.pause();
             if (frame == 9) t.play();
         }},
        {"eased again while it runs", nullptr,
         [](Tween& t, int frame) {
             // The curve changes in mid-run, so a path that went on with the earlier curve would
             // part from the other one here.
             if (frame == 6) t.setEase(Ease::InExpo);
         }},
        {"rewound and restarted",
         [](Tween& t) { t.setAutoKill(false); },
         [](Tween& t, int frame) {
             // Frames 7 to 9 wait at the start. The restarted run has covered 20 frames, or 0.3 s,
             // when complete() jumps over the rest; with auto-kill off the tween then stays active
             // and complete for the last frames.
             if (frame == 7) t.rewind();
             if (frame == 10) t.restart();
             if (frame == 30) t.complete();
         }},
    };
    for (const Case& c : cases) {
        for (const bool world : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (world ? " (world)" : " (local)"));
            // Tweens that outlast their 40 frames are dropped here, before the next pair is made.
            Engine::instance().reset();
            Time::timeScale = 0.5;
            Transform* direct = child("direct");
            Transform* general = child("general");
            const core::Vector3 end{10, -4, 6};
            std::shared_ptr<ValueTween<core::Vector3>> a = world ? TransformTweens::move(direct, end, 0.4f)
                                                                 : TransformTweens::localMove(direct, end, 0.4f);
            // This check and the one on b guard the comparison: if both tweens took the same path,
            // equal frames would prove nothing.
            ASSERT_TRUE(a->isDirectMove());
            std::shared_ptr<ValueTween<core::Vector3>> b =
                world ? Tweens::to<core::Vector3>(general, [general] { return general->position(); },
                                                  [general](const core::Vector3& v) { general->setPosition(v); }, end, 0.4f)
                      : Tweens::to<core::Vector3>(general, [general] { return general->localPosition(); },
                                                  [general](const core::Vector3& v) { general->setLocalPosition(v); },
                                                  end, 0.4f);
            ASSERT_FALSE(b->isDirectMove());
            // What each heard, with the frame it came in.
            int frameNow = 0;
            std::vector<std::string> heardA, heardB;
            // frameNow is captured by reference, so an entry carries the frame in which the
            // callback runs, such as "step 27", and not the one in which it was set.
            const auto note = [&frameNow](std::vector<std::string>& into, const char* what) {
                return [&into, &frameNow, what] { into.push_back(what + std::to_string(frameNow)); };
            };
            a->onStepComplete(note(heardA, "step ")).onComplete(note(heardA, "done ")).onKill(note(heardA, "kill "));
            b->onStepComplete(note(heardB, "step ")).onComplete(note(heardB, "done ")).onKill(note(heardB, "kill "));
            if (c.set) {
                c.set(*a);
                c.set(*b);
            }
            for (int frame = 1; frame <= 40; ++frame) {
                frameNow = frame;
                if (c.atFrame) {
                    c.atFrame(*a, frame);
                    c.atFrame(*b, frame);
                }
                tick(0.03);
                const core::Vector3 p = direct->localPosition(), q = general->localPosition();
                // Exact equality, not a tolerance: the two paths must agree to the last bit of
                // each float.
                ASSERT_EQ(p.x, q.x) << "frame " << frame;
                ASSERT_EQ(p.y, q.y) << "frame " << frame;
                ASSERT_EQ(p.z, q.z) << "frame " << frame;
                ASSERT_EQ(a->isActive(), b->isActive()) << "frame " << frame;
                ASSERT_EQ(a->isComplete(), b->isComplete()) << "frame " << frame;
            }
            EXPECT_EQ(heardA, heardB);
            // Two empty lists would be equal as well, so at least one callback must have been
            // heard.
            EXPECT_FALSE(heardA.empty());
            Time::timeScale = 1;
        }
    }
}

// The tween is held by a shared pointer, so its state can still be asked for after the object is
// gone. The kill callback must run once even though the target no longer exists.
TEST_F(MoveTweenTest, AMoveWhoseObjectIsDestroyedStopsBeforeItsNextWrite) {
    SceneObject* o = SceneObject::New("Mover");
    auto t = TransformTweens::move(o->transform(), {10, 0, 0}, 1);
    int kills = 0;
    t->setEase(Ease::Linear).onKill([&] { ++kills; });
    tick(0.5);
    EXPECT_NEAR(o->transform()->position().x, 5, 1e-4);
    LifeCycle::DestroyImmediate(o);
    tick(0.1); // a sanitizer run would see a write to the freed transform
    EXPECT_FALSE(t->isActive());
    EXPECT_EQ(kills, 1);
}

} // namespace
