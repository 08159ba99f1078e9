/*
 * Turns the open scenes into what a JSON request can ask about: which objects it names, and how
 * one object looks from outside. findAll flattens the scenes into one list, filters it by path or
 * name and moves active objects to the front; find takes the head of that list or throws. describe
 * builds its answer from path, screenRect and one pass over the components. Nothing is kept
 * between calls, so each lookup walks the scenes again and returns plain pointers that own
 * nothing.
 */
#include "app/automation/AutomationScene.h"

#include <algorithm>

#include "core/Error.h"
#include "core/TypeRegistry.h"
#include "engine/object/Behaviour.h"
#include "engine/platform/Screen.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/RectTransformUtility.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace hearth::app {

using engine::SceneObject;

namespace {

// Adds an object before its children, which gives the depth-first order that findAll preserves.
// Empty child slots are skipped.
void walk(SceneObject& o, std::vector<SceneObject*>& out) {
    out.push_back(&o);
    for (const auto& child : o.children())
        if (child) walk(*child, out);
}

// The kept scene goes in last, so when names are equal its objects rank behind those of the open
// scenes.
std::vector<SceneObject*> everyObject() {
    std::vector<engine::Scene*> scenes = engine::SceneManager::openScenes();
    if (auto* kept = engine::SceneManager::keptScene()) scenes.push_back(kept);
    std::vector<SceneObject*> out;
    for (auto* scene : scenes)
        for (const auto& root : scene->roots())
            if (root) walk(*root, out);
    return out;
}

} // namespace

// Climbs from the object to its root, putting each name in front: "/OK" first, then "/Canvas/OK".
// Siblings with equal names share one path, which is why a path may match several objects.
std::string AutomationScene::path(const SceneObject& object) {
    std::string p;
    for (const SceneObject* o = &object; o; o = o->parent()) p = "/" + o->name() + p;
    return p;
}

std::vector<SceneObject*> AutomationScene::findAll(const nlohmann::json& request) {
    std::vector<SceneObject*> found;
    // A text "path" wins over "name" when a request has both; a "path" of another type is passed
    // over and "name" is tried.
    if (request.contains("path") && request["path"].is_string()) {
        const std::string want = request["path"];
        if (want.empty() || want == "/") throw core::Error("an object path must name an object");
        // The added slash makes a relative path start at a whole name: "OK" becomes "/OK", which
        // ends "/Canvas/OK" but not "/Canvas/BOOK".
        const std::string tail = want[0] == '/' ? want : "/" + want;
        for (auto* o : everyObject()) {
            const std::string p = path(*o);
            // The length test must come first, since the unsigned subtraction would wrap for a
            // path shorter than the tail. For "Canvas/OK" against "/UI/Canvas/OK" the comparison
            // starts at 13 - 10 = 3.
            const bool match = want[0] == '/' ? p == want
                                              : p.size() >= tail.size() && p.compare(p.size() - tail.size(), tail.size(), tail) == 0;
            if (match) found.push_back(o);
        }
    } else if (request.contains("name") && request["name"].is_string()) {
        const std::string want = request["name"];
        for (auto* o : everyObject())
            if (o->name() == want) found.push_back(o);
    } else {
        throw core::Error("the request names no object: give \"path\" or \"name\"");
    }
    // The stable variant keeps scene order inside both groups. Inactive matches stay in the list,
    // so find returns one when no active object matches.
    std::stable_partition(found.begin(), found.end(), [](SceneObject* o) { return o->activeInHierarchy(); });
    return found;
}

SceneObject& AutomationScene::find(const nlohmann::json& request) {
    const auto found = findAll(request);
    if (found.empty()) {
        const bool byPath = request.contains("path");
        throw core::Error(std::string("no object with the ") + (byPath ? "path " : "name ") +
                          request[byPath ? "path" : "name"].get<std::string>());
    }
    return *found.front();
}

std::optional<core::Rect> AutomationScene::screenRect(const SceneObject& object) {
    const auto* rect = object.GetComponent<engine::RectTransform>();
    if (!rect) return std::nullopt;
    // Stays null for an overlay canvas and for an object under no canvas.
    const engine::Camera* camera = nullptr;
    if (auto* canvas = object.GetComponentInParent<engine::Canvas>()) {
        // A nested canvas is judged by its root's render mode and camera; the nearest canvas
        // stands in when it reports no root.
        const engine::Canvas* root = canvas->rootCanvas() ? canvas->rootCanvas() : canvas;
        if (root->renderMode() != engine::Canvas::RenderMode::ScreenSpaceOverlay) camera = root->worldCamera();
    }
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The first corner seeds all four bounds. Starting from the zeros instead would stretch the
    // rectangle to the screen's origin. Taking the extremes of the corners gives an upright box
    // even for a rotated object. With a screen 600 high, bounds of 100 to 150 from the bottom
    // become y 450, height 50.
    bool first = true;
    for (const auto& corner : rect->GetWorldCorners()) {
        const core::Vector2 p = engine::RectTransformUtility::WorldToScreenPoint(camera, corner);
        x0 = first ? p.x : std::min(x0, p.x);
        x1 = first ? p.x : std::max(x1, p.x);
        y0 = first ? p.y : std::min(y0, p.y);
        y1 = first ? p.y : std::max(y1, p.y);
        first = false;
    }
    // The engine counts from the bottom left; a person reads from the top left.
    return core::Rect{x0, static_cast<float>(engine::Screen::height()) - y1, x1 - x0, y1 - y0};
}

nlohmann::json AutomationScene::describe(const SceneObject& object, bool withComponents) {
    nlohmann::json j;
    j["name"] = object.name();
    j["path"] = path(object);
    j["active"] = object.activeInHierarchy();
    j["activeSelf"] = object.activeSelf();
    if (auto r = screenRect(object)) j["rect"] = {{"x", r->x}, {"y", r->y}, {"width", r->width}, {"height", r->height}};
    else j["rect"] = nullptr;
    bool interactable = false;
    // Stays null in the answer when the object has neither a Text nor an InputField, which keeps
    // "no text" apart from an empty one.
    nlohmann::json text;
    nlohmann::json components = nlohmann::json::array();
    for (const auto& c : object.components()) {
        if (!c) continue;
        nlohmann::json d;
        const core::ClassInfo* info = core::TypeRegistry::instance().findDynamic(*c);
        d["type"] = info ? info->name() : "Component";
        if (auto* b = dynamic_cast<const engine::Behaviour*>(c.get())) d["enabled"] = b->enabled();
        if (auto* t = dynamic_cast<const engine::Text*>(c.get())) {
            d["text"] = t->text();
            // The first Text sets the object's text, while an InputField below overwrites it, so
            // the field's content wins whichever component comes first.
            if (text.is_null()) text = t->text();
        }
        if (auto* f = dynamic_cast<const engine::InputField*>(c.get())) {
            d["text"] = f->text();
            text = f->text();
        }
        if (auto* s = dynamic_cast<const engine::Selectable*>(c.get())) {
            d["interactable"] = s->IsInteractable();
            // One interactable Selectable is enough to make the whole object count as
            // interactable.
            interactable = interactable || s->IsInteractable();
        }
        if (auto* t = dynamic_cast<const engine::Toggle*>(c.get())) d["isOn"] = t->isOn();
        if (auto* s = dynamic_cast<const engine::Slider*>(c.get())) d["value"] = s->value();
        components.push_back(std::move(d));
    }
    j["interactable"] = interactable;
    j["text"] = text;
    // The loop runs even when the list is not wanted, because the object's text and interactable
    // state are gathered there.
    if (withComponents) j["components"] = std::move(components);
    nlohmann::json children = nlohmann::json::array();
    for (const auto& child : object.children())
        if (child) children.push_back(child->name());
    j["children"] = std::move(children);
    return j;
}

} // namespace hearth::app
