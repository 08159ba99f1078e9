#pragma once
// A skinned mesh renderer: how many bones weigh on each vertex (`quality`, a SkinWeights value) and whether
// it updates off screen. There are no meshes in the 2D renderer, so it holds its state only.
#include "engine/render/RendererComponent.h"

namespace hearth::engine {

class SkinnedMeshRenderer : public RendererComponent {
public:
    // Bones per vertex; Auto follows the quality settings.
    enum class SkinWeights { Auto = 0, OneBone = 1, TwoBones = 2, FourBones = 4, Unlimited = 255 };

    SkinWeights quality = SkinWeights::Auto;
    bool updateWhenOffscreen = false;
};

} // namespace hearth::engine
