/*
 * Cuts sprites out of textures and exposes them to the type registry. Create is the gate: it
 * checks the rect against the texture's current size before filling in a sprite, and uvRect later
 * divides by the texture's size at the time of the call. Registered callers reach the same Create
 * through a wrapper that fills in missing arguments.
 */
#include "engine/asset/Sprite.h"

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "engine/asset/Texture.h"
#include "engine/asset/ValueConversions.h"
#include "engine/scene/RectValue.h"

namespace hearth::engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, core::Rect rect, core::Vector2 pivot,
                                       float pixelsPerUnit, core::Vector4 border) {
    if (!texture) throw core::Error("Sprite.Create: no texture");
    const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    // The 0.001 texel of slack absorbs float rounding: on a texture 64 wide, a right edge at
    // 64.0005 still passes.
    if (rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 || rect.x + rect.width > w + 0.001f ||
        rect.y + rect.height > h + 0.001f)
        throw core::Error("Sprite.Create: the rect lies outside the " + std::to_string(texture->width()) + "x" +
                          std::to_string(texture->height()) + " texture");
    // Written as a negation so that NaN is refused too; worldSize divides by this value.
    if (!(pixelsPerUnit > 0)) throw core::Error("Sprite.Create: pixels per unit must be positive");
    auto s = std::make_shared<Sprite>();
    s->texture_ = std::move(texture);
    s->rect_ = rect;
    s->pivot_ = pivot;
    s->pixelsPerUnit_ = pixelsPerUnit;
    s->border_ = border;
    s->setName(s->texture_->name());
    return s;
}

// On a 64x64 texture the rect {16, 32, 16, 16} gives {0.25, 0.5, 0.25, 0.25}. Both systems count
// from the bottom, so nothing is flipped.
core::Rect Sprite::uvRect() const {
    const float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
    return {rect_.x / w, rect_.y / h, rect_.width / w, rect_.height / h};
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Sprite>(r, "Sprite", "Engine")
        .base<Asset>()
        .staticMethod("Create", +[](std::shared_ptr<Texture> t, const core::Value& rect, std::optional<core::Vector2> pivot,
                                    std::optional<float> ppu, std::optional<core::Vector4> border) {
            return Sprite::Create(std::move(t), rectFromValue(rect, "Sprite.Create"), pivot.value_or(core::Vector2{0.5f, 0.5f}),
                                  ppu.value_or(100.0f), border.value_or(core::Vector4{}));
        })
        .property("texture", +[](Sprite& s) { return s.texture(); })
        .property("rect", +[](Sprite& s) { return std::make_shared<RectValue>(s.rect()); })
        .property("pivot", &Sprite::pivotPixels)
        .property("border", &Sprite::border)
        .property("pixelsPerUnit", &Sprite::pixelsPerUnit);
});

} // namespace hearth::engine
