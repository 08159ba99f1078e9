/*
 * Runs a skeleton player inside a user-interface graphic. The player is initialised once the
 * component is awake and has data, in whichever order the two happen. Each update then advances it
 * by the frame time, and buildQuads() emits its current pose at canvas scale. Properties for skin,
 * animation, loop and time scale write straight into the player's own fields.
 */
#include "engine/skeleton/SkeletonGraphic.h"

#include "core/ClassBuilder.h"
#include "engine/object/Time.h"
#include "engine/skeleton/SkeletonDataAsset.h"

namespace hearth::engine {

void SkeletonGraphic::setSkeletonData(std::shared_ptr<SkeletonData> data) {
    player.setSkeletonData(std::move(data));
    // Before waking the data is only stored; Awake() then finds it and initialises.
    if (awoken() && player.skeletonData()) Initialize(false);
}

void SkeletonGraphic::Initialize(bool overwrite) { player.initialize(overwrite); }

void SkeletonGraphic::buildQuads(std::vector<RendererQuad>& out, const core::Rect&) const {
    // The rectangle is ignored, so its size does not stretch the skeleton. Two units per canvas
    // unit give a factor of 0.5, and zero or a negative setting falls back to 1.
    player.buildQuads(out, unitsPerCanvasUnit > 0 ? 1 / unitsPerCanvasUnit : 1);
}

void SkeletonGraphic::Awake() {
    // This override replaces the base version, so the base has to be called explicitly for its own
    // set-up to happen; the same holds in Update().
    MaskableGraphic::Awake();
    if (player.skeletonData()) Initialize(false);
}

void SkeletonGraphic::Update() {
    MaskableGraphic::Update();
    player.update(static_cast<float>(Time::deltaTime));
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<SkeletonGraphic>(r, "SkeletonGraphic", "Engine")
        .base<MaskableGraphic>()
        .constructor<>()
        .property("skeletonDataAsset", +[](SkeletonGraphic& s) { return s.dataAsset; },
                  +[](SkeletonGraphic& s, const core::Value& v) {
                      // This call throws for a value that is not a skeleton asset, and dataAsset
                      // then keeps its previous value.
                      s.setSkeletonData(skeletonDataFromValue(v, "SkeletonGraphic.skeletonDataAsset"));
                      s.dataAsset = v;
                  })
        .property("timeScale", +[](SkeletonGraphic& s) { return s.player.timeScale; },
                  +[](SkeletonGraphic& s, float t) { s.player.timeScale = t; })
        .property("initialSkinName", +[](SkeletonGraphic& s) { return s.player.initialSkinName; },
                  +[](SkeletonGraphic& s, const std::string& n) { s.player.initialSkinName = n; })
        .property("startingAnimation", +[](SkeletonGraphic& s) { return s.player.startingAnimation; },
                  +[](SkeletonGraphic& s, const std::string& n) { s.player.startingAnimation = n; })
        .property("startingLoop", +[](SkeletonGraphic& s) { return s.player.startingLoop; },
                  +[](SkeletonGraphic& s, bool on) { s.player.startingLoop = on; })
        .field("unitsPerCanvasUnit", &SkeletonGraphic::unitsPerCanvasUnit)
        .property("valid", &SkeletonGraphic::valid)
        .method("Initialize", &SkeletonGraphic::Initialize);
});

} // namespace hearth::engine
