#pragma once
// A rectangle as scripts see it (a RectTransform's rect, a sprite's rect): a small plain object with the
// rectangle's edges, centre and size.
#include "core/Math.h"
#include "core/Object.h"

namespace hearth::engine {

class RectValue : public core::Object {
public:
    RectValue() = default;
    explicit RectValue(core::Rect r) : rect(r) {}
    RectValue(float x, float y, float width, float height) : rect{x, y, width, height} {}

    core::Rect rect;
};

} // namespace hearth::engine
