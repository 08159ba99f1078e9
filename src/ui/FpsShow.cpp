/*
 * Counts frames in Update and, once enough real time has passed, turns the count into a whole
 * frame rate that LateUpdate writes to a text label. The label is built by the first LateUpdate
 * that finds none and is held weakly, so a destroyed one is built again.
 */
#include "ui/FpsShow.h"

#include "core/ClassBuilder.h"
#include "engine/object/Time.h"
#include "engine/platform/Screen.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

namespace hearth::ui {

// Begins the first interval here and not at 0, which would count the time before this object
// started.
void FpsShow::Start() { m_LastUpdateShowTime = static_cast<float>(engine::Time::realtimeSinceStartup); }

void FpsShow::Update() {
    if (engine::Time::timeScale == 0) return;
    ++m_FrameUpdate;
    const float now = static_cast<float>(engine::Time::realtimeSinceStartup);
    const float passed = now - m_LastUpdateShowTime;
    if (passed < m_UpdateShowDeltaTime) return;
    // Rounds down: 61 frames in 1.02 seconds give 59.
    m_FPS = static_cast<int>(static_cast<float>(m_FrameUpdate) / passed);
    m_FrameUpdate = 0;
    m_LastUpdateShowTime = now;
}

void FpsShow::LateUpdate() {
    engine::Text* text = text_.get();
    if (text == nullptr) {
        // The readout's own overlay canvas, under this object.
        engine::SceneObject* overlay = engine::SceneObject::New("FpsShow");
        overlay->transform()->SetParent(transform(), false);
        overlay->AddComponent<engine::Canvas>();
        overlay->AddComponent<engine::RectTransform>();
        engine::SceneObject* box = engine::SceneObject::New("Label");
        auto* rect = box->AddComponent<engine::RectTransform>();
        rect->SetParent(overlay->transform(), false);
        rect->setAnchorMin({0, 1});
        rect->setAnchorMax({0, 1});
        rect->setPivot({0, 1});
        rect->setSizeDelta({100, 100});
        text = box->AddComponent<engine::Text>();
        text->setColor({1, 0, 0, 1});
        text->setFontSize(24);
        text->setRaycastTarget(false);
        text_ = core::Weak<engine::Text>(text);
    }
    // Set every frame to follow changes of the screen width: at 1920 the box starts 960 - 260 =
    // 700 from the left edge.
    if (auto* rect = dynamic_cast<engine::RectTransform*>(text->transform()))
        rect->setAnchoredPosition({static_cast<float>(engine::Screen::width() / 2 - 260), 0});
    text->setText(label());
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<FpsShow>(r, "FpsShow")
        .base<engine::Behaviour>()
        .constructor<>()
        .property("m_FPS", +[](FpsShow& f) { return f.m_FPS; });
});

} // namespace hearth::ui
