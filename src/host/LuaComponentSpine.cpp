// The script component's skeleton adders: the handlers they subscribe live as long as the animation state
// (or its track entry) and call the table's function only while the component is there and has a table.
#include "core/Object.h"
#include "engine/scene/SceneObject.h"
#include "engine/skeleton/SkeletonClip.h"
#include "engine/skeleton/SkeletonTracks.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "host/LuaComponent.h"

namespace hearth::host {

namespace {

// The skeleton graphic on the object of the transform (or component) given; initialised; null when missing.
engine::SkeletonGraphic* graphicOf(const core::Value& v) {
    auto* component = dynamic_cast<engine::Component*>(v.asObject());
    if (!component || component->destroyed()) return nullptr;
    auto* g = component->sceneObject().GetComponent<engine::SkeletonGraphic>();
    if (g && !g->valid()) g->Initialize(false);
    return g;
}

} // namespace

void LuaComponent::PlaySpineAni(const core::Value& graphic, const std::string& animName, bool loop,
                                const std::string& funcName) {
    engine::SkeletonGraphic* g = graphicOf(graphic);
    if (!g) return;
    std::shared_ptr<engine::TrackEntry> entry = g->state()->setAnimation(0, animName, loop);
    core::ObjectRef self(shared_from_this());
    entry->handlers.complete.push_back([self, funcName](engine::TrackEntry& e) {
        auto* component = self.as<LuaComponent>();
        if (!component || !component->inst) return;
        component->classCall(funcName, {core::Value(std::static_pointer_cast<core::Object>(e.shared_from_this()))});
    });
}

void LuaComponent::SpineAddUserEvent(const core::Value& graphic, const std::string& funcName) {
    engine::SkeletonGraphic* g = graphicOf(graphic);
    if (!g) return;
    core::ObjectRef self(shared_from_this());
    g->state()->handlers.event.push_back([self, funcName](engine::TrackEntry&, const engine::EventKey& k) {
        auto* component = self.as<LuaComponent>();
        if (!component || !component->inst) return;
        component->classCall(funcName, {core::Value(k.data->name)});
    });
}

} // namespace hearth::host
