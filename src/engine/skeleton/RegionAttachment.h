#pragma once
// A picture fixed to a bone: an atlas region placed by its offset, rotation, scale and size in the bone's
// frame, tinted by its colour. Everything that does not change with the pose is worked out once, when the
// skeleton data is read: the quad on the atlas page and the map from the quad's plane to the bone's.
#include <string>

#include "core/Math.h"
#include "engine/render/RendererAffine.h"
#include "engine/render/RendererQuad.h"

namespace hearth::engine {

struct AtlasPage;
struct AtlasRegion;

class RegionAttachment {
public:
    std::string name;
    std::string path; // the region's name in the atlas (the attachment's name unless "path" says otherwise)
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    core::Color color;

    // Binds the attachment to its region once its placement fields are set.
    void bind(const AtlasRegion& region, const AtlasPage& page);

    // The region's pixels on its page (texture and uv set, local rectangle in the page's orientation).
    const RendererQuad& quad() const { return quad_; }
    // Quad plane -> the bone's local frame.
    const RendererAffine& toBone() const { return toBone_; }

private:
    RendererQuad quad_{{}, nullptr};
    RendererAffine toBone_;
};

} // namespace hearth::engine
