#pragma once
// A graphic that masks above it clip (images, raw images, texts). With `maskable` off it draws past its
// masks' edges (a mask still refuses touches outside itself, as a raycast filter).
#include "engine/ui/Graphic.h"

namespace hearth::engine {

class MaskableGraphic : public Graphic {
public:
    bool maskable() const { return maskable_; }
    void setMaskable(bool on) { maskable_ = on; }
    bool clippedByMasks() const override { return maskable_; }

private:
    bool maskable_ = true;
};

} // namespace hearth::engine
