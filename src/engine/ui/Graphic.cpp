/*
 * Keeps a graphic registered with the renderer while it is on, and runs its cross-fade. A fade
 * request records a start, a target and a duration, or applies the target at once; Update then
 * moves the fade colour along each frame. The colour used for drawing is the product of the
 * graphic's own colour and the fade colour, so the two can change independently.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>

#include "core/ClassBuilder.h"
#include "engine/asset/Material.h"
#include "engine/asset/ValueConversions.h"
#include "engine/object/Time.h"
#include "engine/render/RendererRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace hearth::engine {

Material& Graphic::materialForRendering() const { return material_ ? *material_ : *Material::defaultUI(); }

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

Canvas* Graphic::canvas() const { return sceneObjectPtr() ? sceneObject().GetComponentInParent<Canvas>() : nullptr; }

void Graphic::Awake() { ensureRectTransform(*this); }
void Graphic::OnEnable() { RendererRegistry::add(*this); }
void Graphic::OnDisable() { RendererRegistry::remove(*this); }
void Graphic::OnDestroy() { RendererRegistry::remove(*this); }

void Graphic::CrossFadeColor(core::Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB) {
    if (!useRGB && !useAlpha) return;
    // Channels that were not asked for keep their present value. A new request replaces a running
    // fade, so a colour-only request stops an alpha fade where it stands.
    core::Color to = fade_;
    if (useRGB) {
        to.r = target.r;
        to.g = target.g;
        to.b = target.b;
    }
    if (useAlpha) to.a = target.a;
    if (duration <= 0) {
        fade_ = to;
        // Cancels a fade in progress, which would otherwise overwrite this colour on the next
        // update.
        fadeLeft_ = 0;
        return;
    }
    // Starting from the colour reached so far avoids a jump when one fade interrupts another.
    fadeFrom_ = fade_;
    fadeTo_ = to;
    fadeTotal_ = fadeLeft_ = duration;
    fadeUnscaled_ = ignoreTimeScale;
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    CrossFadeColor({1, 1, 1, alpha}, duration, ignoreTimeScale, true, false);
}

core::Color Graphic::drawColor() const {
    return {color_.r * fade_.r, color_.g * fade_.g, color_.b * fade_.b, color_.a * fade_.a};
}

void Graphic::Update() { advanceFade(Time::deltaTime, Time::unscaledDeltaTime); }

void Graphic::advanceFade(double dt, double unscaledDt) {
    // Also protects the division below, since the total is zero until a timed fade has been
    // started.
    if (fadeLeft_ <= 0) return;
    fadeLeft_ = std::max(0.0f, fadeLeft_ - static_cast<float>(fadeUnscaled_ ? unscaledDt : dt));
    // A fade from 1 to 0 over 2 seconds has 1.5 left after half a second, so t is 0.25 and the
    // value 0.75. Stopping the time left at zero makes t end at exactly 1.
    const float t = 1.0f - fadeLeft_ / fadeTotal_;
    auto lerp = [t](float a, float b) { return a + (b - a) * t; };
    fade_ = {lerp(fadeFrom_.r, fadeTo_.r), lerp(fadeFrom_.g, fadeTo_.g), lerp(fadeFrom_.b, fadeTo_.b),
             lerp(fadeFrom_.a, fadeTo_.a)};
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Graphic>(r, "Graphic", "Engine")
        .base<UIBehaviour>()
        .property("color", &Graphic::color, +[](Graphic& g, core::Color c) { g.setColor(c); })
        .property("material", +[](Graphic& g) { return g.material(); },
                  +[](Graphic& g, const core::Value& v) { g.setMaterial(materialFromValue(v, "Graphic.material")); })
        .property("materialForRendering", +[](Graphic& g) {
            Material& m = g.materialForRendering();
            // The pointer shares ownership through shared_from_this but points at the Material
            // itself, so a script holding it keeps the material alive.
            return std::shared_ptr<Material>(m.shared_from_this(), &m);
        })
        .property("raycastTarget", &Graphic::raycastTarget, &Graphic::setRaycastTarget)
        .property("rectTransform", &Graphic::rectTransform)
        .property("canvas", &Graphic::canvas)
        .method("CrossFadeColor", +[](Graphic& g, core::Color c, float d, bool ignoreTimeScale, bool useAlpha,
                                     std::optional<bool> useRGB) { g.CrossFadeColor(c, d, ignoreTimeScale, useAlpha, useRGB.value_or(true)); })
        .method("CrossFadeAlpha", &Graphic::CrossFadeAlpha)
        .method("SetNativeSize", +[](Graphic& g) { g.SetNativeSize(); });
});

} // namespace hearth::engine
