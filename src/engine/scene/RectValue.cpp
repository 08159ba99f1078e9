/*
 * Registers RectValue for scripts under the name "Rect". Position and size are the stored values
 * and can be written; the edges, centre and size vector have getters alone and are computed from
 * the stored ones at the time of reading. Writing x therefore shifts xMin and xMax together and
 * leaves the width as it was.
 */
#include "engine/scene/RectValue.h"

#include "core/ClassBuilder.h"

namespace hearth::engine {

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<RectValue>(r, "Rect", "Engine")
        .constructor<>()
        .constructor<float, float, float, float>()
        .property("x", +[](RectValue& v) { return v.rect.x; }, +[](RectValue& v, float x) { v.rect.x = x; })
        .property("y", +[](RectValue& v) { return v.rect.y; }, +[](RectValue& v, float y) { v.rect.y = y; })
        .property("width", +[](RectValue& v) { return v.rect.width; }, +[](RectValue& v, float w) { v.rect.width = w; })
        .property("height", +[](RectValue& v) { return v.rect.height; },
                  +[](RectValue& v, float h) { v.rect.height = h; })
        .property("xMin", +[](RectValue& v) { return v.rect.x; })
        .property("yMin", +[](RectValue& v) { return v.rect.y; })
        .property("xMax", +[](RectValue& v) { return v.rect.x + v.rect.width; })
        .property("yMax", +[](RectValue& v) { return v.rect.y + v.rect.height; })
        .property("center", +[](RectValue& v) {
            // With x = 10 and width = 30 the centre's x is 25, while xMax reads 40.
            return core::Vector2{v.rect.x + v.rect.width / 2, v.rect.y + v.rect.height / 2};
        })
        .property("size", +[](RectValue& v) { return core::Vector2{v.rect.width, v.rect.height}; })
        .method("Contains", +[](RectValue& v, core::Vector2 p) { return v.rect.contains(p); });
});

} // namespace hearth::engine
