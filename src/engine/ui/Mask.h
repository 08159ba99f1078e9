#pragma once
// Clips the graphics below its object to its rectangle (the screen-aligned bounds of it, when rotated) and
// refuses touches outside it, so hidden parts of a scrolled list neither show nor take touches. The mask's
// own graphic draws only when `showMaskGraphic` is set, but it still takes touches.
#include "engine/event/RaycastFilter.h"
#include "engine/ui/UIBehaviour.h"

namespace hearth::engine {

class Graphic;

class Mask : public UIBehaviour, public RaycastFilter {
public:
    bool showMaskGraphic() const { return showMaskGraphic_; }
    void setShowMaskGraphic(bool on) { showMaskGraphic_ = on; }
    Graphic* graphic() const;

    bool isRaycastLocationValid(core::Vector2 screenPoint, Camera* camera) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool showMaskGraphic_ = true;
};

} // namespace hearth::engine
