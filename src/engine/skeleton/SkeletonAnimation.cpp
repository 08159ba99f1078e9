/*
 * Connects a skeleton player to the life cycle of a world object. Skeleton data may arrive before
 * or after waking, and whichever comes second triggers the initialisation. While enabled, the
 * component is registered with the sprite renderer as a drawable; each update advances the player
 * by the frame time, and buildQuads() has it emit the current pose at world scale.
 */
#include "engine/skeleton/SkeletonAnimation.h"

#include "core/ClassBuilder.h"
#include "engine/object/Time.h"
#include "engine/skeleton/SkeletonDataAsset.h"
#include "engine/world/SpriteRenderer.h"

namespace hearth::engine {

void SkeletonAnimation::setSkeletonData(std::shared_ptr<SkeletonData> data) {
    player.setSkeletonData(std::move(data));
    // Before waking the data is only stored, and Awake() initialises from it later.
    if (awoken() && player.skeletonData()) Initialize(false);
}

void SkeletonAnimation::Initialize(bool overwrite) { player.initialize(overwrite); }

void SkeletonAnimation::buildQuads(std::vector<RendererQuad>& out) const {
    // The player takes a factor from skeleton to world units: 100 units per world unit give 0.01.
    // Zero or a negative setting also gives 0.01, which avoids a division by zero or a mirrored
    // skeleton.
    player.buildQuads(out, unitsPerWorldUnit > 0 ? 1 / unitsPerWorldUnit : 0.01f);
}

void SkeletonAnimation::Awake() {
    if (player.skeletonData()) Initialize(false);
}
void SkeletonAnimation::OnEnable() { SpriteRenderer::addDrawable(this); }
void SkeletonAnimation::OnDisable() { SpriteRenderer::removeDrawable(this); }
// Removal is requested here too, so leaving the drawable list does not depend on OnDisable()
// having run.
void SkeletonAnimation::OnDestroy() { SpriteRenderer::removeDrawable(this); }
void SkeletonAnimation::Update() { player.update(static_cast<float>(Time::deltaTime)); }

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<SkeletonAnimation>(r, "SkeletonAnimation", "Engine")
        .base<Behaviour>()
        .constructor<>()
        .property("skeletonDataAsset", +[](SkeletonAnimation& s) { return s.dataAsset; },
                  +[](SkeletonAnimation& s, const core::Value& v) {
                      // The conversion can throw, so it runs before dataAsset is assigned; a
                      // rejected value leaves the previous asset in place.
                      s.setSkeletonData(skeletonDataFromValue(v, "SkeletonAnimation.skeletonDataAsset"));
                      s.dataAsset = v;
                  })
        .property("timeScale", +[](SkeletonAnimation& s) { return s.player.timeScale; },
                  +[](SkeletonAnimation& s, float t) { s.player.timeScale = t; })
        .property("initialSkinName", +[](SkeletonAnimation& s) { return s.player.initialSkinName; },
                  +[](SkeletonAnimation& s, const std::string& n) { s.player.initialSkinName = n; })
        .property("AnimationName", +[](SkeletonAnimation& s) { return s.player.startingAnimation; },
                  +[](SkeletonAnimation& s, const std::string& n) { s.player.startingAnimation = n; })
        .property("loop", +[](SkeletonAnimation& s) { return s.player.startingLoop; },
                  +[](SkeletonAnimation& s, bool on) { s.player.startingLoop = on; })
        .field("sortingOrder", &SkeletonAnimation::sortingOrder)
        .field("unitsPerWorldUnit", &SkeletonAnimation::unitsPerWorldUnit)
        .property("valid", &SkeletonAnimation::valid)
        .method("Initialize", &SkeletonAnimation::Initialize);
});

} // namespace hearth::engine
