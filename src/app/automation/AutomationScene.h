#pragma once
// What the automation protocol sees of the scenes: objects found by path or name (inactive ones too), and
// an object described as JSON: its name, path, active state, rectangle on the screen and its components'
// properties (texts, enabled, interactable, toggles' and sliders' values).
//
// Paths are names joined by '/': "/Canvas/OK" starts at a root, "Canvas/OK" may start anywhere. Screen
// rectangles are pixels from the top left, as `--input` positions are.
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Math.h"

namespace hearth::engine {
class SceneObject;
}

namespace hearth::app {

class AutomationScene {
public:
    // The objects a request names ("path" or "name"), active ones first, then in scene and depth-first order.
    static std::vector<engine::SceneObject*> findAll(const nlohmann::json& request);
    // The first of them; throws core::Error "no object with the path ..." when there is none.
    static engine::SceneObject& find(const nlohmann::json& request);

    static std::string path(const engine::SceneObject& object);
    // x, y (top left), width, height in screen pixels; none without a rectangle transform.
    static std::optional<core::Rect> screenRect(const engine::SceneObject& object);
    static nlohmann::json describe(const engine::SceneObject& object, bool withComponents);
};

} // namespace hearth::app
