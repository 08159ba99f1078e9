#pragma once
// What the scene skeleton and the user-interface skeleton share: the skeleton data they are given, the
// skeleton and animation state built from it when they initialise, their time scale, and the pictures of
// the current pose as quads (slots in drawing order, each region placed on its bone, tinted by the
// skeleton's, the slot's and the attachment's colours).
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RendererQuad.h"

namespace hearth::engine {

class SkeletonTracks;
class Skeleton;
class SkeletonData;

class SkeletonPlayer {
public:
    SkeletonPlayer();
    ~SkeletonPlayer();

    const std::shared_ptr<SkeletonData>& skeletonData() const { return data_; }
    // A new data asset drops the skeleton built from the old one; the next initialize() builds anew.
    void setSkeletonData(std::shared_ptr<SkeletonData> data);

    // Builds the skeleton and the state from the data (with the initial skin and starting animation, when
    // set). Without `overwrite` an existing skeleton stays as it is. Throws core::Error when there is no data.
    void initialize(bool overwrite);
    bool valid() const { return skeleton_ != nullptr; }
    Skeleton* skeleton() const { return skeleton_.get(); }
    SkeletonTracks* state() const { return state_.get(); }

    // Plays dt seconds (times the time scale), poses the skeleton, works out the world transforms.
    void update(float dt);
    // The pose's pictures; `scale` maps skeleton units to the caller's local units.
    void buildQuads(std::vector<RendererQuad>& out, float scale) const;

    float timeScale = 1;
    std::string initialSkinName;
    std::string startingAnimation;
    bool startingLoop = false;

private:
    std::shared_ptr<SkeletonData> data_;
    std::shared_ptr<Skeleton> skeleton_;
    std::shared_ptr<SkeletonTracks> state_;
};

} // namespace hearth::engine
