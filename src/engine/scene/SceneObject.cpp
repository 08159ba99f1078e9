/*
 * Implements the object tree: creation, lookup by name or path, components, parenting, and the
 * active state derived from them. Ownership runs downwards through shared pointers, from a scene's
 * root list or a parent's child list to the object and from there to its components, while links
 * upwards are raw pointers. Changes of active state go through refreshTrees, which first updates
 * the cached flags and then activates or deactivates behaviours. Those callbacks can run script
 * code that changes the tree again, so the loops work on copies and recheck what they find.
 */
#include "engine/scene/SceneObject.h"

#include <algorithm>

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "engine/object/Behaviour.h"
#include "engine/object/LifeCycle.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace hearth::engine {

SceneObject::SceneObject(Key, std::string name) { setName(std::move(name)); }

// Builds an object with no scene and no parent, which stays inactive until it is given a scene.
// The transform is the first component, and transform_ points at that entry; addRectTransform
// relies on this position.
std::shared_ptr<SceneObject> SceneObject::createDetached(std::string name) {
    auto o = std::make_shared<SceneObject>(Key{}, std::move(name));
    auto t = std::make_shared<Transform>();
    t->sceneObject_ = o.get();
    o->transform_ = t.get();
    o->components_.push_back(std::move(t));
    return o;
}

SceneObject* SceneObject::New(std::string name) {
    auto o = createDetached(std::move(name));
    SceneObject* raw = o.get();
    // Puts the object into the scene's root list, which becomes its owner; the raw pointer was
    // taken before the move.
    SceneManager::sceneForNewObjects()->adoptRoot(std::move(o));
    return raw;
}

SceneObject* SceneObject::Find(std::string_view nameOrPath) {
    if (nameOrPath.empty()) return nullptr;
    std::vector<Scene*> scenes = SceneManager::openScenes();
    // The kept scene is searched last, so a match in an open scene wins.
    scenes.push_back(SceneManager::keptScene());
    // A leading slash limits the first name to root objects. Without one, the first name may match
    // at any depth: "Arm/Hand" finds an Arm anywhere and then looks for Hand below it.
    const bool fromRoot = nameOrPath.front() == '/';
    if (fromRoot) nameOrPath.remove_prefix(1);
    const auto slash = nameOrPath.find('/');
    const std::string_view first = nameOrPath.substr(0, slash);
    // No slash and a trailing slash both leave this empty, so "Arm/" finds Arm itself.
    const std::string_view rest = slash == std::string_view::npos ? std::string_view() : nameOrPath.substr(slash + 1);
    auto resolve = [&](const SceneObject& o) -> const SceneObject* {
        if (o.name() != first) return nullptr;
        if (rest.empty()) return &o;
        const Transform* t = o.transform()->Find(rest);
        // An inactive target counts as no match, and the search goes on with the next candidate.
        return t && t->sceneObject().activeInHierarchy() ? &t->sceneObject() : nullptr;
    };
    for (Scene* scene : scenes) {
        for (const auto& root : scene->roots()) {
            const SceneObject* found = nullptr;
            if (fromRoot) {
                if (root->activeInHierarchy()) found = resolve(*root);
            } else {
                // The assignment inside the condition hands the match out of the walk, since the
                // callback itself reports just true or false.
                root->findDepthFirst([&](const SceneObject& o) { return (found = resolve(o)) != nullptr; }, false);
            }
            if (found) return const_cast<SceneObject*>(found);
        }
    }
    return nullptr;
}

void SceneObject::SetActive(bool on) {
    // activeSelf_ is the object's own switch. Under an inactive parent the new value is stored,
    // but the effective state stays false and no callback runs.
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    refreshActive();
}

std::string SceneObject::path() const {
    std::string p = name();
    // Prepends one ancestor per step, giving for example "Body/Arm/Hand" without a leading slash.
    for (const SceneObject* o = parent_; o; o = o->parent_) p = o->name() + "/" + p;
    return p;
}

std::shared_ptr<SceneObject> SceneObject::self() {
    return std::static_pointer_cast<SceneObject>(shared_from_this());
}

// The list that owns this object: the parent's children, or the scene's roots when there is no
// parent. Null for a root that has no scene yet.
std::vector<std::shared_ptr<SceneObject>>* SceneObject::siblings() {
    if (parent_) return &parent_->children_;
    if (scene_) return &scene_->roots_;
    return nullptr;
}

int SceneObject::siblingIndex() const {
    auto* list = const_cast<SceneObject*>(this)->siblings();
    if (!list) return 0;
    // Roots destroyed by an unload in progress still sit in the list; they do not count.
    int index = 0;
    // In a list of a destroyed root, A and B, the index of B is 1.
    for (const auto& o : *list) {
        if (o.get() == this) break;
        if (!o->destroyed()) ++index;
    }
    return index;
}

void SceneObject::setSiblingIndex(int index) {
    // Clears out destroyed roots first, so that the index below counts live roots as siblingIndex
    // does.
    if (!parent_ && scene_) scene_->sweepDestroyedRoots();
    auto* list = siblings();
    if (!list) return;
    auto it = std::find_if(list->begin(), list->end(), [this](const auto& o) { return o.get() == this; });
    if (it == list->end()) return;
    // This copy keeps the object alive while it is out of the list.
    std::shared_ptr<SceneObject> me = *it;
    list->erase(it);
    const int n = static_cast<int>(list->size());
    // The index applies to the list without this object; negative or too large values mean last.
    // Moving A to 1 in A, B, C gives B, A, C.
    const int at = index < 0 || index > n ? n : index;
    list->insert(list->begin() + at, std::move(me));
}

const core::ClassInfo* SceneObject::componentClass(std::string_view typeName) {
    const core::ClassInfo* c = core::TypeRegistry::instance().find(typeName);
    // Unknown types and types without instances both become null, so the component lookups find
    // nothing instead of throwing.
    return c && c->hasInstances() ? c : nullptr;
}

Component* SceneObject::AddComponent(std::string_view typeName) {
    if (destroyed()) throw core::Error("AddComponent: the scene object was destroyed");
    auto& registry = core::TypeRegistry::instance();
    const core::ClassInfo* c = registry.find(typeName);
    const std::string quoted = "\"" + std::string(typeName) + "\"";
    if (!c) throw core::Error("AddComponent: unknown component type " + quoted);
    // The two transform types are special, as an object has exactly one transform: asking for
    // Transform returns the present one, and asking for RectTransform swaps it.
    if (c == registry.find<Transform>()) return transform_;
    if (c == registry.find<RectTransform>()) return addRectTransform();
    const bool isComponent = c->isA(registry.find<Component>());
    std::shared_ptr<core::Object> made = c->hasInstances() ? c->create() : nullptr;
    auto component = std::dynamic_pointer_cast<Component>(made);
    if (!component) {
        // A component type that yielded no object gets its own message, apart from types that are
        // not components at all.
        if (isComponent && !made)
            throw core::Error("AddComponent: component type " + quoted + " has no constructor without arguments");
        throw core::Error("AddComponent: " + quoted + " is not a component type");
    }
    return addComponent(std::move(component));
}

Component* SceneObject::addComponent(std::shared_ptr<Component> component) {
    if (!component) throw core::Error("AddComponent: no component");
    if (destroyed()) throw core::Error("AddComponent: the scene object was destroyed");
    if (component->sceneObject_) throw core::Error("AddComponent: the component already belongs to a scene object");
    if (dynamic_cast<Transform*>(component.get()))
        throw core::Error("AddComponent: a scene object has exactly one transform");
    // The owner is set and the component listed before activation, because the callbacks may
    // already ask for the scene object or look up its components.
    component->sceneObject_ = this;
    Component* raw = component.get();
    components_.push_back(std::move(component));
    // On an inactive object the component just waits; refreshTrees activates it when the object
    // becomes active.
    if (activeInHierarchy_)
        if (auto* b = dynamic_cast<Behaviour*>(raw)) LifeCycle::activate(*b);
    return raw;
}

// Replaces the plain transform with a RectTransform in the same first slot, carrying over
// position, rotation and scale. Pointers to the old transform no longer refer to this object's
// transform afterwards. If a RectTransform is already there, it is returned unchanged.
RectTransform* SceneObject::addRectTransform() {
    if (auto* rt = dynamic_cast<RectTransform*>(transform_)) return rt;
    if (destroyed()) throw core::Error("AddComponent: the scene object was destroyed");
    auto rt = std::make_shared<RectTransform>();
    rt->sceneObject_ = this;
    const core::Vector3 where = transform_->localPosition();
    rt->localRotation_ = transform_->localRotation_;
    rt->localScale_ = transform_->localScale_;
    // Moving the old transform out keeps it alive past the swap; it is marked gone and handed to
    // LifeCycle once the new one is in place.
    std::shared_ptr<Component> old = std::move(components_.front());
    components_.front() = rt;
    transform_ = rt.get();
    rt->setLocalPosition(where);
    old->markGone();
    LifeCycle::bury(std::move(old));
    return rt.get();
}

Component* SceneObject::GetComponent(std::string_view typeName) const {
    const core::ClassInfo* c = componentClass(typeName);
    if (!c) return nullptr;
    // The first match in list order wins; components that are destroyed but still listed are
    // skipped.
    for (const auto& comp : components_)
        if (!comp->destroyed() && c->isInstance(*comp)) return comp.get();
    return nullptr;
}

std::vector<Component*> SceneObject::GetComponents(std::string_view typeName) const {
    std::vector<Component*> out;
    if (const core::ClassInfo* c = componentClass(typeName))
        for (const auto& comp : components_)
            if (!comp->destroyed() && c->isInstance(*comp)) out.push_back(comp.get());
    return out;
}

Component* SceneObject::GetComponentInChildren(std::string_view typeName, bool includeInactive) const {
    const core::ClassInfo* c = componentClass(typeName);
    if (!c) return nullptr;
    Component* result = nullptr;
    findDepthFirst(
        [&](const SceneObject& o) {
            for (const auto& comp : o.components_)
                if (!comp->destroyed() && c->isInstance(*comp)) {
                    result = comp.get();
                    return true;
                }
            return false;
        },
        includeInactive);
    return result;
}

Component* SceneObject::GetComponentInParent(std::string_view typeName) const {
    // Starts at this object itself and does not check whether the ancestors are active.
    for (const SceneObject* o = this; o; o = o->parent_)
        if (Component* c = o->GetComponent(typeName)) return c;
    return nullptr;
}

// Moves ownership and links alone. The cached active states stay as they are until refreshActive
// runs.
void SceneObject::reparent(SceneObject* parent) {
    if (parent == parent_) return;
    if (destroyed()) throw core::Error("SetParent: the scene object was destroyed");
    // Walks up from the new parent. Meeting this object there would mean a cycle, in which the
    // upward loops would not end.
    for (const SceneObject* p = parent; p; p = p->parent_)
        if (p == this) throw core::Error("SetParent: \"" + name() + "\" cannot be placed under itself or its own child");
    if (!parent && !scene_)
        throw core::Error("SetParent: \"" + name() + "\" is still being built and cannot become a root object");
    // Held across the erase, since the list being left may have the last owning pointer.
    std::shared_ptr<SceneObject> me = self();
    if (auto* list = siblings())
        std::erase_if(*list, [this](const auto& o) { return o.get() == this; });
    if (parent) {
        parent->children_.push_back(std::move(me));
        parent_ = parent;
        // The whole subtree takes the parent's scene, which is null while the parent is still
        // being built.
        setSceneRecursive(parent->scene_);
    } else {
        parent_ = nullptr;
        scene_->roots_.push_back(std::move(me));
    }
}

void SceneObject::setSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& child : children_) child->setSceneRecursive(scene);
}

// Reads the parent's cached state, so a parent has to be updated before its children;
// collectChanges works in that order.
bool SceneObject::computeActive() const {
    return scene_ && !destroying_ && !destroyed() && activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
}

void SceneObject::collectChanges(std::vector<SceneObject*>& changed) {
    const bool now = computeActive();
    // An object whose state did not change has children whose state did not change either.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    changed.push_back(this);
    // Switching off A above B, where B was already off, records A and stops at B without visiting
    // B's children.
    for (auto& child : children_) child->collectChanges(changed);
}

void SceneObject::refreshActive() { refreshTrees({this}); }

void SceneObject::refreshTrees(const std::vector<SceneObject*>& roots) {
    // First every state, then the calls: an Awake sees the whole tree active (and can find its siblings), and
    // a call that changes states again only makes the later calls no-ops.
    std::vector<SceneObject*> changed;
    for (SceneObject* root : roots) root->collectChanges(changed);
    for (SceneObject* o : changed) {
        // A callback of an earlier object may have destroyed this one.
        if (o->destroyed()) continue;
        const auto components = o->components_; // callbacks may add or remove components
        for (const auto& c : components) {
            auto* b = dynamic_cast<Behaviour*>(c.get());
            // The copied list can hold components that were destroyed or detached by a callback
            // during this loop.
            if (!b || b->destroyed() || b->sceneObjectPtr() != o) continue;
            // Uses the state as it is now, not as it was when collected, so a behaviour is not
            // activated after a callback has switched its object off.
            if (o->activeInHierarchy_)
                LifeCycle::activate(*b);
            else
                LifeCycle::deactivate(*b);
        }
    }
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<SceneObject>(r, "SceneObject", "Engine")
        .base<EngineObject>()
        .staticMethod("New", +[](std::optional<std::string> name) { return SceneObject::New(name.value_or("New Object")); })
        .staticMethod("Find", +[](const std::string& name) { return SceneObject::Find(name); })
        .property("activeSelf", &SceneObject::activeSelf)
        .property("activeInHierarchy", &SceneObject::activeInHierarchy)
        .property("transform", &SceneObject::transform)
        .property("scene", &SceneObject::scene)
        .method("SetActive", &SceneObject::SetActive)
        .method("AddComponent", +[](SceneObject& o, const std::string& type) { return o.AddComponent(type); })
        .method("GetComponent", +[](SceneObject& o, const std::string& type) { return o.GetComponent(type); })
        .method("GetComponents", +[](SceneObject& o, const std::string& type) { return o.GetComponents(type); })
        .method("GetComponentInChildren",
                +[](SceneObject& o, const std::string& type, std::optional<bool> includeInactive) {
                    // Inactive objects are left out unless the script asks for them.
                    return o.GetComponentInChildren(type, includeInactive.value_or(false));
                })
        .method("GetComponentInParent", +[](SceneObject& o, const std::string& type) {
            return o.GetComponentInParent(type);
        });
});

} // namespace hearth::engine
