#pragma once
// Hit testing for pointers. A graphic is hit when it is a raycast target, the point lies inside its
// rectangle and inside its masks' clip, and every raycast filter on its object and its ancestors up to its
// root canvas lets the point through. Hits come front first: the user interface in reverse drawing order,
// then the 2D colliders under the point as the cameras see them (highest camera depth first, nearest
// first).
#include <memory>
#include <vector>

#include "core/Math.h"
#include "engine/event/RaycastResult.h"
#include "engine/render/RendererDrawList.h"

namespace hearth::engine {

class Raycaster {
public:
    using Hits = std::vector<std::shared_ptr<RaycastResult>>;

    static Hits RaycastAll(core::Vector2 screenPoint);
    // Only the user interface, from a draw list already built.
    static void raycastUI(core::Vector2 screenPoint, const std::vector<RendererDrawItem>& list, Hits& out);
    static void raycastColliders(core::Vector2 screenPoint, Hits& out);
    // Whether the item takes a touch at this point (target flag, rectangle, clip, filters).
    static bool hits(const RendererDrawItem& item, core::Vector2 screenPoint);
    // The front user-interface object under the point, or null: the cheap question "is a touch over UI".
    static bool overUI(core::Vector2 screenPoint);
};

} // namespace hearth::engine
