#include "engine/render/RendererRegistry.h"

#include <algorithm>
#include <unordered_map>

#include "core/Weak.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"

namespace hearth::engine {

namespace {

// Each entry holds weak handles, so parts that went away without being disabled (a tree dropped without
// life-cycle calls) are dropped at the next lookup instead of reached. `parts` is what partsOf() shows of the
// live ones.
struct Entry {
    std::vector<core::Weak<Graphic>> graphics;
    core::Weak<Mask> mask;
    core::Weak<Canvas> canvas;
    RendererParts parts;
};

std::unordered_map<const SceneObject*, Entry>& table() {
    static std::unordered_map<const SceneObject*, Entry> t;
    return t;
}

// Forgets what is gone; true when nothing is left.
bool prune(Entry& e) {
    std::erase_if(e.graphics, [](const core::Weak<Graphic>& g) { return g.expired(); });
    if (e.mask.expired()) e.mask = {};
    if (e.canvas.expired()) e.canvas = {};
    return e.graphics.empty() && !e.mask && !e.canvas;
}

void dropIfEmpty(const SceneObject* o) {
    auto it = table().find(o);
    if (it != table().end() && prune(it->second)) table().erase(it);
}

// The entry of `part`'s object, when it has one and `slot` of it holds `part`.
template <class T> Entry* holding(T& part, core::Weak<T> Entry::*slot) {
    auto it = table().find(part.sceneObjectPtr());
    return it == table().end() || !(it->second.*slot).is(&part) ? nullptr : &it->second;
}

} // namespace

void RendererRegistry::add(Graphic& g) {
    Entry& e = table()[g.sceneObjectPtr()];
    prune(e);
    if (std::any_of(e.graphics.begin(), e.graphics.end(), [&g](const core::Weak<Graphic>& w) { return w.is(&g); })) return;
    e.graphics.emplace_back(&g);
}

void RendererRegistry::remove(Graphic& g) {
    auto it = table().find(g.sceneObjectPtr());
    if (it == table().end()) return;
    auto& list = it->second.graphics;
    if (auto at = std::find_if(list.begin(), list.end(), [&g](const core::Weak<Graphic>& w) { return w.is(&g); });
        at != list.end())
        list.erase(at);
    dropIfEmpty(g.sceneObjectPtr());
}

void RendererRegistry::add(Mask& m) { table()[m.sceneObjectPtr()].mask = core::Weak<Mask>(&m); }

void RendererRegistry::remove(Mask& m) {
    if (Entry* e = holding(m, &Entry::mask)) {
        e->mask = {};
        dropIfEmpty(m.sceneObjectPtr());
    }
}

void RendererRegistry::add(Canvas& c) { table()[c.sceneObjectPtr()].canvas = core::Weak<Canvas>(&c); }

void RendererRegistry::remove(Canvas& c) {
    if (Entry* e = holding(c, &Entry::canvas)) {
        e->canvas = {};
        dropIfEmpty(c.sceneObjectPtr());
    }
}

const RendererParts* RendererRegistry::partsOf(const SceneObject& o) {
    auto it = table().find(&o);
    if (it == table().end()) return nullptr;
    Entry& e = it->second;
    if (prune(e)) {
        table().erase(it);
        return nullptr;
    }
    e.parts.graphics.clear();
    for (const core::Weak<Graphic>& g : e.graphics) e.parts.graphics.push_back(g.get());
    e.parts.mask = e.mask.get();
    e.parts.canvas = e.canvas.get();
    return &e.parts;
}

} // namespace hearth::engine
