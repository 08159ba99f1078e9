/*
 * Turns JSON text into detached object trees in two passes run by a Builder. buildObject walks the
 * document, makes objects and components and queues each component entry; setFields then goes
 * through the queue, converts the JSON values and resolves references. The Builder owns the roots
 * until take hands them over or, after an error, discardAll drops them. The queue points into the
 * parsed document, so the document must outlive both passes.
 */
#include "engine/scene/PrefabLoader.h"

#include <nlohmann/json.hpp>

#include "core/Error.h"
#include "core/TypeRegistry.h"
#include "engine/asset/Asset.h"
#include "engine/object/LifeCycle.h"
#include "engine/scene/SceneObject.h"

namespace hearth::engine {

namespace {
using Json = nlohmann::ordered_json;
using core::Value;

std::string quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

// A component whose fields are still to be set. `entry` points into the parsed document, and
// `treeRoot` is where its relative references start. `where` is composed early because the
// object's path is known only during the walk.
struct PendingComponent {
    Component* component;
    const core::ClassInfo* cls;
    const Json* entry;
    SceneObject* treeRoot;
    std::string where; // "object \"Root/Label\": component \"Image\": "
};

// Good for one document: buildObject for each root, setFields once, then take or discardAll.
class Builder {
public:
    explicit Builder(std::string label) : label_(std::move(label)) {}

    [[noreturn]] void fail(const std::string& where, const std::string& what) const {
        throw core::Error(label_ + ": " + where + what);
    }

    // Builds one object and, by recursion, its children. A root is called with a null parent, a
    // null treeRoot and an empty path; below it, the path grows by one name per level, as in
    // "Root/Label", and serves error messages.
    std::shared_ptr<SceneObject> buildObject(const Json& j, SceneObject* parent, SceneObject* treeRoot,
                                             const std::string& parentPath) {
        // The object's own name is not read yet, so errors up to that point name the parent.
        const std::string at = parentPath.empty() ? "" : "object " + quote(parentPath) + ": ";
        if (!j.is_object()) fail(at, "an object must be a JSON object, got " + std::string(j.type_name()));
        std::string name = "Object";
        if (auto it = j.find("name"); it != j.end()) {
            if (!it->is_string()) fail(at, "an object's \"name\" must be a string");
            name = it->get<std::string>();
        }
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        const std::string where = "object " + quote(path) + ": ";
        // Unknown keys are refused rather than skipped, so a misspelt "childen" is an error and
        // not an object that silently lacks its children.
        for (const auto& [key, value] : j.items())
            if (key != "name" && key != "active" && key != "components" && key != "children")
                fail(where, "unknown key " + quote(key));

        auto object = SceneObject::createDetached(name);
        if (parent)
            object->transform()->SetParent(parent->transform(), false);
        else
            built_.push_back(object); // owned here until the caller places it
        // A top-level object is the root of its own tree, so in a scene each entry of "objects"
        // resolves relative references separately.
        if (!treeRoot) treeRoot = object.get();

        if (auto it = j.find("active"); it != j.end()) {
            if (!it->is_boolean()) fail(where, "\"active\" must be true or false");
            object->SetActive(it->get<bool>());
        }
        // Components come before children, so a RectTransform entry has replaced the plain
        // transform by the time children are attached to it.
        if (auto it = j.find("components"); it != j.end()) {
            if (!it->is_array()) fail(where, "\"components\" must be an array");
            for (const Json& entry : *it) addComponent(*object, entry, treeRoot, where);
        }
        if (auto it = j.find("children"); it != j.end()) {
            if (!it->is_array()) fail(where, "\"children\" must be an array");
            for (const Json& child : *it) buildObject(child, object.get(), treeRoot, path);
        }
        return object;
    }

    // Makes or finds the component that an entry describes and queues it; apart from "type", its
    // keys are not looked at until setFields.
    void addComponent(SceneObject& object, const Json& entry, SceneObject* treeRoot, const std::string& where) {
        if (!entry.is_object()) fail(where, "a component must be a JSON object");
        auto t = entry.find("type");
        if (t == entry.end() || !t->is_string()) fail(where, "a component needs a \"type\" string");
        const std::string type = t->get<std::string>();
        auto& registry = core::TypeRegistry::instance();
        const core::ClassInfo* cls = registry.find(type);
        if (!cls) fail(where, "unknown component type " + quote(type));
        Component* component = nullptr;
        // Every object is created with a transform, so this entry only sets fields on the existing
        // one.
        if (cls == registry.find<Transform>()) {
            component = object.transform();
        } else if (cls == registry.find<RectTransform>()) {
            component = object.AddComponent<RectTransform>();
        } else {
            // `made` stays null for a class without instances and may be null when the class
            // cannot be created without arguments; the checks below use that to choose between the
            // two messages.
            std::shared_ptr<core::Object> made = cls->hasInstances() ? cls->create() : nullptr;
            auto c = std::dynamic_pointer_cast<Component>(made);
            if (!c) {
                if (!made && cls->hasInstances() && cls->isA(registry.find<Component>()))
                    fail(where, "component type " + quote(type) + " has no constructor without arguments");
                fail(where, quote(type) + " is not a component type");
            }
            component = object.addComponent(std::move(c));
        }
        pending_.push_back({component, cls, &entry, treeRoot, where + "component " + quote(type) + ": "});
    }

    // Fields are set once the whole tree exists, so that references can point anywhere in it.
    void setFields() {
        // Fields are set in document order, which ordered_json preserves. The order can matter:
        // RectTransform's offsetMin setter computes with the pivot in force at that moment, so a
        // "pivot" key before or after it gives different layouts.
        for (const PendingComponent& p : pending_)
            for (const auto& [key, value] : p.entry->items()) {
                if (key == "type") continue;
                const core::Property* prop = p.cls->findProperty(key);
                if (!prop) fail(p.where, "unknown field " + quote(key));
                if (!prop->set) fail(p.where, "field " + quote(key) + " is read-only");
                const std::string where = p.where + "field " + quote(key) + ": ";
                write(*prop, *p.component, candidates(value, p.treeRoot, where), where);
            }
    }

    void write(const core::Property& prop, Component& component, const std::vector<Value>& values,
               const std::string& where) {
        // The first reading the field accepts wins ([1, 0, 0, 1] is a colour for a colour field and a
        // quaternion for a rotation); a setter converts before it changes anything, so a refusal is harmless.
        std::string firstError;
        for (const Value& v : values) {
            try {
                prop.write(&component, v);
                return;
            } catch (const std::exception& e) {
                // Only the first refusal is reported, as it belongs to the preferred reading; the
                // list is never empty, so there is one to report.
                if (firstError.empty()) firstError = e.what();
            }
        }
        fail(where, firstError);
    }

    // Lists the readings of a JSON value in order of preference, with at least one entry or a
    // thrown error. Callers that need a single reading take the front.
    std::vector<Value> candidates(const Json& v, SceneObject* treeRoot, const std::string& where) {
        switch (v.type()) {
        case Json::value_t::null: return {Value()};
        case Json::value_t::boolean: return {Value(v.get<bool>())};
        // Integers become doubles as well, so whole numbers beyond 2^53 may lose their last
        // digits.
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return {Value(v.get<double>())};
        case Json::value_t::string: return {Value(v.get<std::string>())};
        case Json::value_t::array: return arrayCandidates(v, treeRoot, where);
        case Json::value_t::object: return objectCandidates(v, treeRoot, where);
        // Parsing JSON text yields none of the remaining types, binary and discarded.
        default: fail(where, std::string("unsupported value of type ") + v.type_name());
        }
    }

    std::vector<Value> arrayCandidates(const Json& v, SceneObject* treeRoot, const std::string& where) {
        bool numbers = !v.empty();
        for (const Json& e : v) numbers = numbers && e.is_number();
        core::Values plain;
        // A nested value keeps just its preferred reading: [[1, 2], [3, 4]] becomes a list of two
        // Vector2 values, never a list of lists.
        for (const Json& e : v) plain.push_back(candidates(e, treeRoot, where).front());
        // Empty, mixed, single-number and longer arrays have one reading, the plain list.
        if (!numbers || v.size() < 2 || v.size() > 4) return {Value(std::move(plain))};
        auto f = [&](std::size_t i) { return v[i].get<float>(); };
        // The plain list comes last, so that a field taking an array of numbers still accepts
        // [160, 40] after refusing the vector.
        if (v.size() == 2) return {Value(core::Vector2{f(0), f(1)}), Value(plain)};
        if (v.size() == 3)
            return {Value(core::Vector3{f(0), f(1), f(2)}), Value(core::Color{f(0), f(1), f(2), 1}), Value(plain)};
        // For "color": [1, 1, 1, 0.5] the field is offered a vector, then a quaternion, then the
        // colour; the order decides for a field that would accept more than one.
        return {Value(core::Vector4{f(0), f(1), f(2), f(3)}), Value(core::Quaternion{f(0), f(1), f(2), f(3)}),
                Value(core::Color{f(0), f(1), f(2), f(3)}), Value(plain)};
    }

    std::vector<Value> objectCandidates(const Json& v, SceneObject* treeRoot, const std::string& where) {
        if (v.contains("ref")) return {reference(v, treeRoot, where)};
        // The contains test must come first, because operator[] on a const JSON object is
        // undefined for a missing key.
        auto has = [&](const char* k) { return v.contains(k) && v[k].is_number(); };
        auto num = [&](const char* k, float fallback) { return has(k) ? v[k].get<float>() : fallback; };
        // Each flag survives only if every key belongs to its set and holds a number, so {"x": 1,
        // "y": 2, "r": 0} matches neither and is refused.
        bool xyzw = !v.empty(), rgba = !v.empty();
        for (const auto& [key, value] : v.items()) {
            xyzw = xyzw && (key == "x" || key == "y" || key == "z" || key == "w") && value.is_number();
            rgba = rgba && (key == "r" || key == "g" || key == "b" || key == "a") && value.is_number();
        }
        if (xyzw && has("x") && has("y")) {
            // A missing z counts as 0 here: {"x": 1, "y": 2, "w": 3} is read as (1, 2, 0, 3),
            // first as a vector and then as a quaternion.
            if (has("w")) {
                const float x = num("x", 0), y = num("y", 0), z = num("z", 0), w = num("w", 0);
                return {Value(core::Vector4{x, y, z, w}), Value(core::Quaternion{x, y, z, w})};
            }
            if (has("z")) return {Value(core::Vector3{num("x", 0), num("y", 0), num("z", 0)})};
            return {Value(core::Vector2{num("x", 0), num("y", 0)})};
        }
        // Alpha may be left out and is then 1, as for an array of three numbers.
        if (rgba && has("r") && has("g") && has("b"))
            return {Value(core::Color{num("r", 0), num("g", 0), num("b", 0), num("a", 1)})};
        fail(where, "unsupported object value " + v.dump());
    }

    // Runs during setFields, when all trees exist, so the target may stand later in the document
    // than the reference. A path that leads nowhere is an error, not a null value.
    Value reference(const Json& v, SceneObject* treeRoot, const std::string& where) {
        for (const auto& [key, value] : v.items())
            if (key != "ref" && key != "component") fail(where, "unknown key " + quote(key) + " in a reference");
        if (!v["ref"].is_string()) fail(where, "\"ref\" must be a path string");
        const std::string path = v["ref"].get<std::string>();
        SceneObject* target = resolve(path, treeRoot);
        if (!target) fail(where, "reference " + quote(path) + " not found");
        auto c = v.find("component");
        if (c == v.end()) return Value(target->shared_from_this());
        if (!c->is_string()) fail(where, "\"component\" must be a type name");
        const std::string type = c->get<std::string>();
        // "Transform" gives whatever transform the object has, including a RectTransform.
        Component* component = type == "Transform" ? target->transform() : target->GetComponent(type);
        if (!component) fail(where, "reference " + quote(path) + " has no component " + quote(type));
        return Value(component->shared_from_this());
    }

    // Relative paths start at the tree's root, not at the object that holds the reference. For
    // "/Root/a" the slash is dropped, "Root" is matched against the built roots and "a" is looked
    // up below the match.
    SceneObject* resolve(std::string_view path, SceneObject* treeRoot) const {
        if (path.empty() || path == ".") return treeRoot;
        if (path.front() == '/') {
            path.remove_prefix(1);
            const auto slash = path.find('/');
            const std::string_view rootName = path.substr(0, slash);
            // Root names may repeat: if the rest of the path is not found under one match, the
            // next is tried, while a bare "/Root" gives the first.
            for (const auto& root : built_)
                if (root->name() == rootName) {
                    if (slash == std::string_view::npos) return root.get();
                    if (Transform* t = root->transform()->Find(path.substr(slash + 1))) return &t->sceneObject();
                }
            return nullptr;
        }
        Transform* t = treeRoot->transform()->Find(path);
        return t ? &t->sceneObject() : nullptr;
    }

    // Drops everything built so far: nothing half-built survives an error.
    void discardAll() {
        for (const auto& root : built_) LifeCycle::discard(*root);
        built_.clear();
    }

    // Gives up ownership of the roots, in document order, so it has to be the last call.
    std::vector<std::shared_ptr<SceneObject>> take() { return std::move(built_); }

private:
    std::string label_;
    // Roots only; the objects below them are held through their parents.
    std::vector<std::shared_ptr<SceneObject>> built_;
    std::vector<PendingComponent> pending_;
};

// Rethrows parser errors as core::Error so that they carry the asset's label like other loading
// errors.
Json parse(std::string_view text, const std::string& label) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const std::exception& e) {
        throw core::Error(label + ": invalid JSON: " + e.what());
    }
}
} // namespace

std::shared_ptr<SceneObject> PrefabLoader::buildTree(std::string_view json, const std::string& label) {
    const Json doc = parse(json, label);
    Builder builder(label);
    try {
        builder.buildObject(doc, nullptr, nullptr, "");
        builder.setFields();
    } catch (...) {
        builder.discardAll();
        throw;
    }
    // Exactly one root was built, so front() exists.
    return builder.take().front();
}

PrefabLoader::SceneContent PrefabLoader::buildScene(std::string_view json, const std::string& label) {
    const Json doc = parse(json, label);
    Builder builder(label);
    SceneContent content;
    try {
        if (!doc.is_object()) builder.fail("", "a scene must be a JSON object");
        for (const auto& [key, value] : doc.items())
            if (key != "name" && key != "objects") builder.fail("", "unknown key " + quote(key));
        if (auto it = doc.find("name"); it != doc.end()) {
            if (!it->is_string()) builder.fail("", "a scene's \"name\" must be a string");
            content.name = it->get<std::string>();
        }
        // A scene without "objects" is valid and has no roots.
        if (auto it = doc.find("objects"); it != doc.end()) {
            if (!it->is_array()) builder.fail("", "\"objects\" must be an array");
            for (const Json& tree : *it) builder.buildObject(tree, nullptr, nullptr, "");
        }
        // Called once after all the trees are built, so a "/Root" reference can reach a tree
        // further down.
        builder.setFields();
    } catch (...) {
        builder.discardAll();
        throw;
    }
    content.roots = builder.take();
    return content;
}

// Falls back from the full name to the name and then to "(unnamed)", so an error always has
// something to show.
std::string PrefabLoader::labelFor(const Asset& asset, const char* kind) {
    const std::string& n = asset.fullName().empty() ? asset.name() : asset.fullName();
    return std::string(kind) + " " + quote(n.empty() ? "(unnamed)" : n);
}

std::shared_ptr<SceneObject> PrefabLoader::buildPrefab(const PrefabAsset& prefab) {
    return buildTree(prefab.json(), labelFor(prefab, "prefab"));
}

} // namespace hearth::engine
