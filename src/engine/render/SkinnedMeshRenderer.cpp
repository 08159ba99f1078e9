/*
 * Registers the component and its quality enum with the type registry. Scripts read and write
 * quality as a plain integer, which the setter passes through weightsFrom before storing it.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "core/ClassBuilder.h"
#include "core/Error.h"

namespace hearth::engine {

namespace {
// An empty type under which the enum's constants are registered, since ClassBuilder is given a
// type for each name.
struct SkinWeightsTag {};
using W = SkinnedMeshRenderer::SkinWeights;

// Checks before casting, so a value such as 3 throws and the renderer keeps the quality it had.
W weightsFrom(int v) {
    switch (v) {
    case 0: case 1: case 2: case 4: case 255: return static_cast<W>(v);
    default: throw core::Error("SkinnedMeshRenderer.quality: " + std::to_string(v) + " is no SkinWeights value");
    }
}
} // namespace

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<SkinnedMeshRenderer>(r, "SkinnedMeshRenderer", "Engine")
        .base<RendererComponent>()
        .constructor<>()
        .property("quality", +[](SkinnedMeshRenderer& s) { return static_cast<int>(s.quality); },
                  +[](SkinnedMeshRenderer& s, int v) { s.quality = weightsFrom(v); })
        .field("updateWhenOffscreen", &SkinnedMeshRenderer::updateWhenOffscreen);
    core::ClassBuilder<SkinWeightsTag>(r, "SkinWeights", "Engine")
        .asEnum()
        .onFirstUse()
        .constant("Auto", static_cast<int>(W::Auto))
        .constant("OneBone", static_cast<int>(W::OneBone))
        .constant("TwoBones", static_cast<int>(W::TwoBones))
        .constant("FourBones", static_cast<int>(W::FourBones))
        .constant("Unlimited", static_cast<int>(W::Unlimited));
});

} // namespace hearth::engine
