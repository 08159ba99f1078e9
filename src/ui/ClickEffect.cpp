/*
 * Watches for the first moment of a tap and, when no interface object is under it, drops a
 * short-lived copy of a prefab there and then notifies the scripts. Start fetches the prefab, and
 * Update polls touch 0, with `rect` as the wave's parent and `cam` for the conversion.
 */
#include "ui/ClickEffect.h"

#include "core/ClassBuilder.h"
#include "engine/asset/Asset.h"
#include "engine/event/EventSystem.h"
#include "engine/object/LifeCycle.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/Instantiator.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/RectTransformUtility.h"
#include "engine/scene/SceneObject.h"
#include "host/HostServices.h"
#include "res/bundles/ResourceManager.h"

namespace hearth::ui {

void ClickEffect::Start() {
    // A prefab assigned before Start is kept, and the bundle is not asked.
    if (!effectGo) effectGo = res::ResourceManager::LoadAsset("prefabonload", "ClickEffect");
}

void ClickEffect::Update() {
    const engine::Touch* touch = engine::Input::GetTouch(0);
    if (touch == nullptr || touch->phase != engine::TouchPhase::Began) return;
    if (engine::EventSystem::ensure()->IsPointerOverObject(touch->fingerId)) return;
    if (engine::RectTransform* under = rect.get()) {
        engine::SceneObject* wave = nullptr;
        if (auto prefab = std::dynamic_pointer_cast<engine::PrefabAsset>(effectGo))
            wave = engine::Instantiator::Instantiate(*prefab, under);
        if (wave != nullptr) {
            const auto local = engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*under, touch->position, cam.get());
            // A point that cannot be converted puts the wave at the local origin of `rect`.
            const core::Vector2 p = local.value_or(core::Vector2{});
            wave->transform()->setLocalPosition({p.x, p.y, 0});
            engine::LifeCycle::Destroy(wave, kLifetime);
        }
    }
    // Outside the check of `rect`, so scripts hear of the tap even when no wave could be made.
    host::HostServices::callFunction("ClickBackground", {});
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<ClickEffect>(r, "ClickEffect")
        .base<engine::Behaviour>()
        .constructor<>()
        .property("rect", +[](ClickEffect& c) { return c.rect.get(); },
                  +[](ClickEffect& c, engine::RectTransform* t) { c.rect = core::Weak<engine::RectTransform>(t); })
        .property("cam", +[](ClickEffect& c) { return c.cam.get(); },
                  +[](ClickEffect& c, engine::Camera* cam) { c.cam = core::Weak<engine::Camera>(cam); });
});

} // namespace hearth::ui
