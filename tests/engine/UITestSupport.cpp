/*
 * Drives UI tests on an 800 by 600 screen. Touch helpers do not act at once: each queues a
 * function and runs one tick, in which the PlatformEvents hook set up here carries it out.
 */
#include "UITestSupport.h"

namespace uitest {

void UIFixture::SetUp() {
    EngineFixture::SetUp();
    Screen::setSize(800, 600);
    RectTransform::setScreenSize({800, 600});
    Engine::instance().addHook(Engine::Phase::PlatformEvents, [this] {
        // The queue is moved out first, so a function queued while these run waits for the next
        // frame and cannot disturb the loop.
        auto due = std::move(pending_);
        pending_.clear();
        for (auto& f : due) f();
    });
}

void UIFixture::TearDown() {
    EngineFixture::TearDown();
}

SceneObject* UIFixture::makeCanvas(const std::string& name, int sortingOrder) {
    SceneObject* o = SceneObject::New(name);
    Canvas* c = o->AddComponent<Canvas>();
    c->setSortingOrder(sortingOrder);
    return o;
}

SceneObject* UIFixture::makeRect(SceneObject* parent, const std::string& name, float x, float y, float w, float h) {
    SceneObject* o = SceneObject::New(name);
    RectTransform* rt = o->AddComponent<RectTransform>();
    if (parent) rt->SetParent(parent->transform(), false);
    // With both anchors and the pivot at (0, 0), the size delta is the size itself and x, y is the
    // offset between the parent's corner and this one's.
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({0, 0});
    rt->setPivot({0, 0});
    rt->setSizeDelta({w, h});
    rt->setAnchoredPosition({x, y});
    return o;
}

void UIFixture::frame(std::function<void()> f) {
    if (f) pending_.push_back(std::move(f));
    tick(0.02);
}

void UIFixture::down(float x, float y, int id) { frame([=] { Input::touchDown(id, {x, y}); }); }
void UIFixture::move(float x, float y, int id) { frame([=] { Input::touchMove(id, {x, y}); }); }
void UIFixture::up(float x, float y, int id) { frame([=] { Input::touchUp(id, {x, y}); }); }

// Holds calls by reference, so the vector must outlive the returned callable.
core::CallableRef UIFixture::recorder(std::vector<core::Values>& calls) {
    return std::make_shared<core::NativeCallable>([&calls](const core::Values& v) {
        calls.push_back(v);
        return core::Values{};
    });
}

} // namespace uitest
