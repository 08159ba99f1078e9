#pragma once
// A skeleton drawn as a user-interface graphic: plays its animation state every frame and draws the pose
// with the skeleton's origin at the rectangle's pivot, one skeleton unit to one canvas unit (times
// `unitsPerCanvasUnit`'s inverse), tinted also by the graphic's colour and clipped by masks like images.
#include <memory>
#include <vector>

#include "core/Value.h"
#include "engine/skeleton/SkeletonPlayer.h"
#include "engine/ui/MaskableGraphic.h"

namespace hearth::engine {

class SkeletonGraphic : public MaskableGraphic {
public:
    SkeletonPlayer player;
    core::Value dataAsset; // the skeleton asset (or its name) last given to skeletonDataAsset
    float unitsPerCanvasUnit = 1;

    void setSkeletonData(std::shared_ptr<SkeletonData> data);
    void Initialize(bool overwrite);
    bool valid() const { return player.valid(); }
    Skeleton* skeleton() const { return player.skeleton(); }
    SkeletonTracks* state() const { return player.state(); }

    void buildQuads(std::vector<RendererQuad>& out, const core::Rect& rect) const override;

protected:
    void Awake() override;
    void Update() override;
};

} // namespace hearth::engine
