/*
 * Draws a sprite in the world as one textured quad and keeps the shared list of the renderers that
 * are enabled. The life-cycle calls put a renderer on that list and take it off, worldDrawables
 * hands the list out, and buildQuads turns the sprite's size, pivot and texture area into a quad.
 */
#include "engine/SpriteRenderer.h"

#include <algorithm>

#include "core/ClassBuilder.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/WidgetValues.h"

namespace hearth::engine {

namespace {
std::vector<Behaviour*>& drawables() {
    static std::vector<Behaviour*> list;
    return list;
}
} // namespace

// This is the live list, not a copy: enabling or disabling a renderer while looping over it
// invalidates the loop's iterators.
const std::vector<Behaviour*>& SpriteRenderer::worldDrawables() { return drawables(); }

void SpriteRenderer::OnEnable() { drawables().push_back(this); }
void SpriteRenderer::OnDisable() { std::erase(drawables(), static_cast<Behaviour*>(this)); }
// Erasing again after OnDisable is harmless, since std::erase does nothing when the pointer is
// absent.
void SpriteRenderer::OnDestroy() { std::erase(drawables(), static_cast<Behaviour*>(this)); }

core::Rect SpriteRenderer::localBounds() const {
    if (!sprite_) return {};
    const core::Vector2 size = sprite_->worldSize();
    const core::Vector2 pivot = sprite_->pivot();
    // Places the rectangle so that the pivot lands on the local origin: size 2 by 4 with pivot
    // (0.5, 0.5) gives x -1, y -2, width 2, height 4.
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void SpriteRenderer::buildQuads(std::vector<RendererQuad>& out) const {
    if (!sprite_) return;
    core::Rect uv = sprite_->uvRect();
    // A flip starts at the far edge and runs backwards, covering the same texels: x 0.25 with
    // width 0.5 becomes x 0.75 with width -0.5. The bounds stay as they are.
    if (flipX) {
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
