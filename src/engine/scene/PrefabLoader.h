#pragma once
// Builds object trees from their JSON form, for prefabs and scenes:
//
//   {"name": "Button", "active": true,
//    "components": [{"type": "RectTransform", "sizeDelta": [160, 40]},
//                   {"type": "Image", "color": [1, 1, 1, 0.5]},
//                   {"type": "Button", "target": {"ref": "Label", "component": "Text"}}],
//    "children": [{"name": "Label", "components": [{"type": "Text", "text": "OK"}]}]}
//
// A scene is {"name": "Main", "objects": [trees]}. Components are made and their fields set by name through
// the type registry, so any registered component class of any layer can appear. Field values: numbers,
// strings, booleans and null as they are; arrays of 2, 3 or 4 numbers (or {"x","y"[,"z"[,"w"]]} and
// {"r","g","b"[,"a"]} objects) as the vector, quaternion or colour that the field takes; other arrays as
// arrays of values; {"ref": "a/b"} as a reference to an object of the same tree by its path from the tree's
// root ("" is the root itself; in a scene "/Root/a" starts from the scene's roots), with "component" naming
// one of its components. A "Transform" or "RectTransform" entry sets the object's transform (a RectTransform
// entry replaces the plain one).
//
// Trees are built detached (in no scene, nothing woken); placing them is the caller's business. Any error
// names the asset, the object's path and the type or field, and leaves nothing built behind.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hearth::engine {

class Asset;
class PrefabAsset;
class SceneObject;

class PrefabLoader {
public:
    struct SceneContent {
        std::string name; // empty when the document names none
        std::vector<std::shared_ptr<SceneObject>> roots;
    };

    // `label` names the asset in errors, e.g. prefab "assets/ui/button.prefab".
    static std::shared_ptr<SceneObject> buildTree(std::string_view json, const std::string& label);
    static SceneContent buildScene(std::string_view json, const std::string& label);
    static std::shared_ptr<SceneObject> buildPrefab(const PrefabAsset& prefab);
    // `kind` "prefab" + the asset's full name (or its name).
    static std::string labelFor(const Asset& asset, const char* kind);
};

} // namespace hearth::engine
