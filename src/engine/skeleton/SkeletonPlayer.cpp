/*
 * Joins the skeleton data, the posed skeleton and the animation tracks into one component.
 * initialize() builds the last two from the data, update() advances the tracks and then poses the
 * skeleton, and buildQuads() reads the result. Until initialize() has succeeded, update() and
 * buildQuads() do nothing.
 */
#include "engine/skeleton/SkeletonPlayer.h"

#include "core/Error.h"
#include "engine/skeleton/SkeletonTracks.h"
#include "engine/skeleton/Skeleton.h"

namespace hearth::engine {

SkeletonPlayer::SkeletonPlayer() = default;
SkeletonPlayer::~SkeletonPlayer() = default;

void SkeletonPlayer::setSkeletonData(std::shared_ptr<SkeletonData> data) {
    if (data == data_) return;
    data_ = std::move(data);
    skeleton_.reset();
    state_.reset();
}

void SkeletonPlayer::initialize(bool overwrite) {
    if (skeleton_ && !overwrite) return;
    if (!data_) throw core::Error("the skeleton component has no skeleton data to initialise from");
    // Both objects are built in locals and stored only at the end, so if a missing animation
    // throws, the component keeps what it had.
    auto skeleton = std::make_shared<Skeleton>(data_);
    auto state = std::make_shared<SkeletonTracks>(data_);
    if (!initialSkinName.empty() && initialSkinName != "default") skeleton->setSkin(initialSkinName);
    skeleton->setSlotsToSetupPose();
    // The start notice goes out here, before a caller can add handlers to the new state.
    if (!startingAnimation.empty()) state->setAnimation(0, startingAnimation, startingLoop);
    state->apply(*skeleton);
    skeleton->updateWorldTransform();
    skeleton_ = std::move(skeleton);
    state_ = std::move(state);
}

void SkeletonPlayer::update(float dt) {
    if (!skeleton_) return;
    // Handlers run inside update(); one may give the component other data, so hold on to these.
    std::shared_ptr<SkeletonTracks> state = state_;
    std::shared_ptr<Skeleton> skeleton = skeleton_;
    state->update(dt * timeScale);
    state->apply(*skeleton);
    skeleton->updateWorldTransform();
}

// Appends to `out` without clearing it. Slots with no textured attachment or with a combined alpha
// of 0 add nothing.
void SkeletonPlayer::buildQuads(std::vector<RendererQuad>& out, float scale) const {
    if (!skeleton_) return;
    const core::Color sc = skeleton_->color;
    if (sc.a <= 0) return;
    const RendererAffine toLocal{scale, 0, 0, scale, 0, 0};
    const std::vector<Bone>& bones = skeleton_->bones();
    for (const Slot& slot : skeleton_->slots()) {
        const RegionAttachment* a = slot.attachment;
        if (!a || !a->quad().texture) continue;
        const core::Color c = slot.color, ac = a->color;
        RendererQuad q = a->quad();
        // The tints multiply: alphas of 0.5, 0.5 and 1 give 0.25.
        q.color = {sc.r * c.r * ac.r, sc.g * c.g * ac.g, sc.b * c.b * ac.b, sc.a * c.a * ac.a};
        if (q.color.a <= 0) continue;
        // Applied from the inside out: attachment to bone, bone to skeleton, then the scale to
        // local units.
        q.place = toLocal.after(bones[static_cast<std::size_t>(slot.data->bone)].world().after(a->toBone()));
        out.push_back(q);
    }
}

} // namespace hearth::engine
