#pragma once
// The base of everything a canvas draws and the event system hits: a rectangle with a colour, an optional
// material and a raycast-target flag. Cross-fades animate a second colour that multiplies the first (so a
// fade never overwrites the colour scripts set), over scaled or unscaled time.
//
// A graphic lives on a RectTransform (added when the graphic wakes on a plain transform) under a Canvas;
// one that has no canvas above it is neither drawn nor hit.
#include <memory>
#include <vector>

#include "core/Math.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/render/RendererQuad.h"

namespace hearth::engine {

class Canvas;
class Material;
class RectTransform;

class Graphic : public UIBehaviour {
public:
    core::Color color() const { return color_; }
    virtual void setColor(core::Color c) { color_ = c; }
    // The material set on this graphic, or null (then the default UI material is used).
    const std::shared_ptr<Material>& material() const { return material_; }
    void setMaterial(std::shared_ptr<Material> m) { material_ = std::move(m); }
    Material& materialForRendering() const;
    bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool on) { raycastTarget_ = on; }

    RectTransform* rectTransform() const;
    // The nearest canvas at or above this object, or null.
    Canvas* canvas() const;

    // Fades the multiplying colour towards `target` (only its alpha unless useRGB, only its colour unless
    // useAlpha) over `duration` seconds; 0 applies it at once.
    void CrossFadeColor(core::Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB = true);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    // The colour the graphic is drawn with: its colour times the cross-fade colour.
    core::Color drawColor() const;
    core::Color fadeColor() const { return fade_; }
    bool fading() const { return fadeLeft_ > 0; }

    // The quads that draw this graphic inside `rect` (its local rectangle). Nothing by default.
    virtual void buildQuads(std::vector<RendererQuad>& out, const core::Rect& rect) const {}
    // Sizes the rectangle to the graphic's natural size (a sprite's, a texture's); nothing by default.
    virtual void SetNativeSize() {}
    // Whether masks above it clip it (MaskableGraphic); a plain graphic is not clipped.
    virtual bool clippedByMasks() const { return false; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    // Advances the cross-fade by `dt` seconds (`unscaledDt` when the fade ignores time scale).
    void advanceFade(double dt, double unscaledDt);

private:
    core::Color color_;
    std::shared_ptr<Material> material_;
    bool raycastTarget_ = true;
    core::Color fade_;
    core::Color fadeFrom_, fadeTo_;
    float fadeLeft_ = 0, fadeTotal_ = 0;
    bool fadeUnscaled_ = false;
};

} // namespace hearth::engine
