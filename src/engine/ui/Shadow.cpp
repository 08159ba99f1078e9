/*
 * Builds the shadow by putting shifted, recoloured copies of a graphic's quads in front of the
 * originals in the list, so the originals are drawn over them. ModifyQuads asks addCopies for one
 * copy; the offset array lets a caller ask for more.
 */
#include "engine/ui/Shadow.h"

#include "core/ClassBuilder.h"
#include "engine/ui/Graphic.h"

namespace hearth::engine {

// With 3 quads and 2 offsets the list grows to 9: three copies for each offset in turn, then the
// originals unchanged. When useGraphicAlpha is on, an effect alpha of 0.5 on a graphic of alpha
// 0.5 gives 0.25.
void Shadow::addCopies(std::vector<RendererQuad>& quads, const Graphic& graphic, const core::Vector2* offsets, int count) const {
    core::Color c = effectColor;
    if (useGraphicAlpha) c.a *= graphic.drawColor().a;
    std::vector<RendererQuad> out;
    out.reserve(quads.size() * static_cast<std::size_t>(count + 1));
    for (int i = 0; i < count; ++i)
        for (RendererQuad q : quads) {
            q.local.x += offsets[i].x;
            q.local.y += offsets[i].y;
            // The copy keeps the texels' own colour and alpha (a text's coverage), in the effect's colour.
            q.color = {q.color.r * c.r, q.color.g * c.g, q.color.b * c.b, q.color.a * c.a};
            q.untinted = true;
            out.push_back(q);
        }
    out.insert(out.end(), quads.begin(), quads.end());
    quads = std::move(out);
}

void Shadow::ModifyQuads(std::vector<RendererQuad>& quads, const Graphic& graphic) {
    addCopies(quads, graphic, &effectDistance, 1);
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<BaseMeshEffect>(r, "BaseMeshEffect", "Engine").base<UIBehaviour>();
    core::ClassBuilder<Shadow>(r, "Shadow", "Engine")
        .base<BaseMeshEffect>()
        .constructor<>()
        .field("effectColor", &Shadow::effectColor)
        .field("effectDistance", &Shadow::effectDistance)
        .field("useGraphicAlpha", &Shadow::useGraphicAlpha);
});

} // namespace hearth::engine
