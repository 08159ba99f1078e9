/*
 * Keeps the shared list of drawables that are on and turns a sprite into a textured quad. Enabling
 * adds the renderer to the list; disabling or destroying takes it out. buildQuads takes its
 * rectangle from localBounds and its texture area from the sprite, and adds nothing without a
 * sprite.
 */
#include "engine/world/SpriteRenderer.h"

#include <algorithm>

#include "core/ClassBuilder.h"
#include "engine/asset/Sprite.h"
#include "engine/asset/Texture.h"
#include "engine/asset/ValueConversions.h"
#include "engine/object/LiveComponents.h"

namespace hearth::engine {

namespace {
LiveComponents<Behaviour>& drawables() {
    // Built on first use, so callers do not depend on the order of static initialisation.
    static LiveComponents<Behaviour> list;
    return list;
}
} // namespace

std::vector<Behaviour*> SpriteRenderer::worldDrawables() { return drawables().live(); }
void SpriteRenderer::addDrawable(Behaviour* b) { drawables().add(b); }
void SpriteRenderer::removeDrawable(const Behaviour* b) { drawables().remove(b); }

void SpriteRenderer::OnEnable() { addDrawable(this); }
void SpriteRenderer::OnDisable() { removeDrawable(this); }
// The list hands out plain pointers, so a destroyed renderer must not stay in it.
void SpriteRenderer::OnDestroy() { removeDrawable(this); }

core::Rect SpriteRenderer::localBounds() const {
    if (!sprite_) return {};
    const core::Vector2 size = sprite_->worldSize();
    const core::Vector2 pivot = sprite_->pivot();
    // The pivot is a fraction of the size: a 2 by 4 sprite with pivot (0.5, 0.5) gives (-1, -2, 2,
    // 4).
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void SpriteRenderer::buildQuads(std::vector<RendererQuad>& out) const {
    if (!sprite_) return;
    core::Rect uv = sprite_->uvRect();
    if (flipX) {
        // Mirroring starts at the far edge and runs backwards: x 0.25 with width 0.5 becomes x
        // 0.75 with width -0.5, the same texels.
        uv.x += uv.width;
        uv.width = -uv.width;
    }
    if (flipY) {
        uv.y += uv.height;
        uv.height = -uv.height;
    }
    out.push_back({localBounds(), sprite_->texture().get(), uv, color});
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<SpriteRenderer>(r, "SpriteRenderer", "Engine")
        .base<Behaviour>()
        .constructor<>()
        .property("sprite", +[](SpriteRenderer& s) { return s.sprite(); },
                  +[](SpriteRenderer& s, const core::Value& v) { s.setSprite(spriteFromValue(v, "SpriteRenderer.sprite")); })
        .field("color", &SpriteRenderer::color)
        .field("flipX", &SpriteRenderer::flipX)
        .field("flipY", &SpriteRenderer::flipY)
        .field("sortingOrder", &SpriteRenderer::sortingOrder);
});

} // namespace hearth::engine
