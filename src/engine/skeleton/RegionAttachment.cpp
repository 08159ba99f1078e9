#include "engine/skeleton/RegionAttachment.h"

#include <cmath>

#include "engine/asset/Texture.h"
#include "engine/skeleton/Atlas.h"

namespace hearth::engine {

void RegionAttachment::bind(const AtlasRegion& region, const AtlasPage& page) {
    const float pw = static_cast<float>(page.width > 0 ? page.width : (page.texture ? page.texture->width() : 1));
    const float ph = static_cast<float>(page.height > 0 ? page.height : (page.texture ? page.texture->height() : 1));
    // On the page a turned region covers height x width pixels.
    const float areaW = static_cast<float>(region.rotate ? region.height : region.width);
    const float areaH = static_cast<float>(region.rotate ? region.width : region.height);
    quad_.texture = page.texture.get();
    quad_.local = {0, 0, areaW, areaH};
    // uv counts from the page's bottom left; atlas rows from its top.
    quad_.uv = {region.x / pw, (ph - region.y - areaH) / ph, areaW / pw, areaH / ph};
    quad_.color = {1, 1, 1, 1};

    // Quad plane -> the original picture's pixels (origin at its bottom left). A region turned a quarter
    // turn clockwise has the picture's top edge along the area's right side.
    RendererAffine toPicture;
    if (region.rotate) toPicture = {0, 1, -1, 0, static_cast<float>(region.offsetX + region.width), static_cast<float>(region.offsetY)};
    else toPicture = {1, 0, 0, 1, static_cast<float>(region.offsetX), static_cast<float>(region.offsetY)};
    // Picture pixels -> the attachment's frame: centred, stretched to width x height.
    const float ow = static_cast<float>(region.origWidth > 0 ? region.origWidth : region.width);
    const float oh = static_cast<float>(region.origHeight > 0 ? region.origHeight : region.height);
    const float sx = width / ow, sy = height / oh;
    const RendererAffine toFrame{sx, 0, 0, sy, -width / 2, -height / 2};
    // The attachment's frame -> the bone's: scaled, turned, moved.
    const float r = rotation * 3.14159265358979f / 180;
    const float cs = std::cos(r), sn = std::sin(r);
    const RendererAffine place{cs * scaleX, sn * scaleX, -sn * scaleY, cs * scaleY, x, y};
    toBone_ = place.after(toFrame.after(toPicture));
}

} // namespace hearth::engine
