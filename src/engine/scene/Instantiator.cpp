/*
 * Clones a live object tree in two passes and places the result, or a tree built from a prefab,
 * under a parent or in a scene. The first pass makes the objects and components and records each
 * original with its copy in a CopyMap; the second writes the fields, when a reference to something
 * later in the tree already has a copy to point at. The tree stays detached until place, the last
 * step, because behaviours wake there and must find their fields set.
 */
#include "engine/scene/Instantiator.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/Error.h"
#include "core/TypeRegistry.h"
#include "engine/asset/Asset.h"
#include "engine/object/LifeCycle.h"
#include "engine/scene/PrefabLoader.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"

namespace hearth::engine {

namespace {
using CopyMap = std::unordered_map<const core::Object*, core::Object*>;

struct CopiedComponent {
    const Component* from;
    Component* to;
    const core::ClassInfo* cls;
};

// The fields worth copying: readable and writable instance properties of the class and its bases that are not
// marked as the one object's own, each name once (the most derived wins). The name is the object's and is set by
// the copy itself.
const std::vector<const core::Property*>& copyableProperties(const core::ClassInfo* cls) {
    // Filled once per class and kept for the whole run, so a property registered after the class
    // was first copied is not picked up. The list points at the class's own Property entries,
    // which have to stay where they are.
    static std::unordered_map<const core::ClassInfo*, std::vector<const core::Property*>> cache;
    auto [it, inserted] = cache.try_emplace(cls);
    if (inserted) {
        std::unordered_set<std::string> seen{"name"};
        std::vector<const core::ClassInfo*> chain;
        for (const core::ClassInfo* c = cls; c; c = c->base()) chain.push_back(c);
        // The name enters `seen` before the other tests, so a read-only property of a derived
        // class also hides a writable one of the same name in a base.
        for (const core::ClassInfo* c : chain)
            for (const auto& [name, prop] : c->properties())
                if (seen.insert(name).second && prop.get && prop.set && !prop.isStatic && prop.copied)
                    it->second.push_back(&prop);
    }
    return it->second;
}

// Swaps a reference to something in the copied tree for its copy, going down into nested arrays.
// An object without an entry in the map stays shared with the original.
core::Value remap(const core::Value& v, const CopyMap& map) {
    if (v.isObject()) {
        auto it = map.find(v.objectRef().identity());
        if (it == map.end() || !it->second) return v;
        return core::Value(it->second->shared_from_this());
    }
    if (v.isArray()) {
        core::Values out;
        out.reserve(v.asArray().size());
        for (const core::Value& e : v.asArray()) out.push_back(remap(e, map));
        return core::Value(std::move(out));
    }
    return v;
}

void copyTransform(const Transform& from, Transform& to) {
    to.setLocalRotation(from.localRotation());
    to.setLocalScale(from.localScale());
    const auto* rf = dynamic_cast<const RectTransform*>(&from);
    auto* rt = dynamic_cast<RectTransform*>(&to);
    if (rf && rt) {
        // Layout values, not the resulting position: the copy lays itself out inside its own new parent.
        rt->setAnchorMin(rf->anchorMin());
        rt->setAnchorMax(rf->anchorMax());
        rt->setPivot(rf->pivot());
        rt->setSizeDelta(rf->sizeDelta());
        rt->setAnchoredPosition(rf->anchoredPosition());
        // setLocalPosition would recompute the anchored position, so x and y are fed back as just
        // laid out and only z changes: with the reference point at 400 and an anchored x of 10,
        // laid.x is 410 and 410 - 400 gives 10 again.
        const core::Vector3 laid = rt->localPosition();
        rt->setLocalPosition({laid.x, laid.y, rf->localPosition().z});
    } else {
        to.setLocalPosition(from.localPosition());
    }
}

std::shared_ptr<SceneObject> copyTree(const SceneObject& o, SceneObject* parentCopy, CopyMap& map,
                                      std::vector<CopiedComponent>& copied) {
    auto copy = SceneObject::createDetached(o.name());
    if (parentCopy) copy->transform()->SetParent(parentCopy->transform(), false);
    copy->SetActive(o.activeSelf());
    // Must come before the transform is copied and mapped, since the RectTransform takes the place
    // of the plain one made with the object.
    if (dynamic_cast<const RectTransform*>(o.transform())) copy->AddComponent<RectTransform>();
    copyTransform(*o.transform(), *copy->transform());
    map[&o] = copy.get();
    map[o.transform()] = copy->transform();
    auto& registry = core::TypeRegistry::instance();
    for (const auto& c : o.components()) {
        // The new object already has its transform. A destroyed component gets no map entry, so
        // fields that refer to it keep the original reference.
        if (c.get() == o.transform() || c->destroyed()) continue;
        const core::ClassInfo* cls = registry.find(typeid(*c));
        if (!cls || !cls->canCreate())
            throw core::Error("Instantiate: cannot copy " + c->describe() +
                              ": its type is not registered with a constructor without arguments");
        auto made = std::dynamic_pointer_cast<Component>(cls->create());
        if (!made) throw core::Error("Instantiate: cannot copy " + c->describe());
        Component* to = copy->addComponent(std::move(made));
        map[c.get()] = to;
        copied.push_back({c.get(), to, cls});
    }
    for (const auto& child : o.children())
        if (!child->destroyed()) copyTree(*child, copy.get(), map, copied);
    return copy;
}

std::shared_ptr<SceneObject> copyDetached(const SceneObject& original, CopyMap& map) {
    if (original.destroyed()) throw core::Error("Instantiate: the original was destroyed");
    std::vector<CopiedComponent> copied;
    std::shared_ptr<SceneObject> root;
    try {
        root = copyTree(original, nullptr, map, copied);
        for (const CopiedComponent& c : copied)
            for (const core::Property* p : copyableProperties(c.cls)) {
                try {
                    p->write(c.to, remap(p->read(const_cast<Component*>(c.from)), map));
                } catch (const std::exception& e) {
                    throw core::Error("Instantiate: copying field \"" + p->name + "\" of " + c.from->describe() +
                                      " failed: " + e.what());
                }
            }
    } catch (...) {
        // `root` is set only once copyTree has returned, so this handles a failure while fields
        // are being written.
        if (root) LifeCycle::discard(*root);
        throw;
    }
    root->setName(original.name() + "(Clone)");
    return root;
}
} // namespace

// Takes over the tree even on failure: if the parent is destroyed, the tree is discarded before
// the throw. The raw pointer is taken first because adoptRoot receives the moved shared pointer.
SceneObject* Instantiator::place(std::shared_ptr<SceneObject> tree, Transform* parent) {
    SceneObject* raw = tree.get();
    if (parent) {
        if (parent->destroyed()) {
            LifeCycle::discard(*tree);
            throw core::Error("Instantiate: the parent was destroyed");
        }
        tree->transform()->SetParent(parent, false);
    } else {
        SceneManager::sceneForNewObjects()->adoptRoot(std::move(tree));
    }
    return raw;
}

SceneObject* Instantiator::Instantiate(const SceneObject& original, Transform* parent) {
    CopyMap map;
    return place(copyDetached(original, map), parent);
}

Component* Instantiator::Instantiate(const Component& original, Transform* parent) {
    if (original.destroyed() || !original.sceneObjectPtr()) throw core::Error("Instantiate: the original was destroyed");
    CopyMap map;
    auto tree = copyDetached(original.sceneObject(), map);
    // The lookup cannot miss: the original is not destroyed, and copyTree maps both the transform
    // and the other live components of its object.
    auto* copy = static_cast<Component*>(map.at(&original));
    place(std::move(tree), parent);
    return copy;
}

SceneObject* Instantiator::Instantiate(const PrefabAsset& prefab, Transform* parent) {
    if (prefab.destroyed()) throw core::Error("Instantiate: the prefab was unloaded");
    auto tree = PrefabLoader::buildPrefab(prefab);
    tree->setName(tree->name() + "(Clone)");
    return place(std::move(tree), parent);
}

EngineObject* Instantiator::Instantiate(const EngineObject& original, Transform* parent) {
    // Each cast narrows the static type, so the call picks one of the specific overloads instead
    // of coming back here.
    if (const auto* o = dynamic_cast<const SceneObject*>(&original)) return Instantiate(*o, parent);
    if (const auto* c = dynamic_cast<const Component*>(&original)) return Instantiate(*c, parent);
    if (const auto* p = dynamic_cast<const PrefabAsset*>(&original)) return Instantiate(*p, parent);
    throw core::Error("Instantiate: a scene object, a component or a prefab is expected");
}

} // namespace hearth::engine
