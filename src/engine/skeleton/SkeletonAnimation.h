#pragma once
// A skeleton drawn in the world: plays its animation state every frame and draws the pose centred on the
// object's position, `unitsPerWorldUnit` skeleton units to one world unit (a hundred, as sprites have
// pixels), by `sortingOrder` among the sprite renderers. It initialises when it wakes with skeleton data
// (or when asked to, or when first given data).
#include <memory>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/render/RendererQuad.h"
#include "core/Value.h"
#include "engine/skeleton/SkeletonPlayer.h"

namespace hearth::engine {

class SkeletonAnimation : public Behaviour {
public:
    SkeletonPlayer player;
    core::Value dataAsset; // the skeleton asset (or its name) last given to skeletonDataAsset
    int sortingOrder = 0;
    float unitsPerWorldUnit = 100;

    void setSkeletonData(std::shared_ptr<SkeletonData> data);
    // Builds the skeleton and state unless they exist (or always, with `overwrite`).
    void Initialize(bool overwrite);
    bool valid() const { return player.valid(); }
    Skeleton* skeleton() const { return player.skeleton(); }
    SkeletonTracks* state() const { return player.state(); }

    void buildQuads(std::vector<RendererQuad>& out) const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
};

} // namespace hearth::engine
