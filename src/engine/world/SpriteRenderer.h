#pragma once
// Draws a sprite in the world, centred on its pivot at the object's position, one world unit per
// `pixelsPerUnit` texels, tinted by `color`, mirrored by flipX / flipY. Cameras draw sprite renderers and
// text meshes by `sortingOrder`, then farthest first.
#include <memory>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/render/RendererQuad.h"

namespace hearth::engine {

class Sprite;

class SpriteRenderer : public Behaviour {
public:
    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void setSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
    core::Color color;
    bool flipX = false, flipY = false;
    int sortingOrder = 0;

    // The sprite's rectangle in local world units.
    core::Rect localBounds() const;
    void buildQuads(std::vector<RendererQuad>& out) const;

    // Sprite renderers and text meshes that are on.
    static std::vector<Behaviour*> worldDrawables();
    static void addDrawable(Behaviour* b);
    static void removeDrawable(const Behaviour* b);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    std::shared_ptr<Sprite> sprite_;
};

} // namespace hearth::engine
