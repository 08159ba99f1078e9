#include "engine/RendererRegistry.h"

#include <algorithm>
#include <unordered_map>

#include "engine/Canvas.h"
#include "engine/Graphic.h"
#include "engine/Mask.h"
#include "engine/SceneObject.h"

namespace hearth::engine {

namespace {

std::unordered_map<const SceneObject*, RendererParts>& table() {
    static std::unordered_map<const SceneObject*, RendererParts> t;
    return t;
}

void dropIfEmpty(const SceneObject* o) {
    auto it = table().find(o);
    if (it != table().end() && it->second.graphics.empty() && !it->second.mask && !it->second.canvas) table().erase(it);
}

} // namespace

void RendererRegistry::add(Graphic& g) {
    auto& list = table()[g.sceneObjectPtr()].graphics;
    if (std::find(list.begin(), list.end(), &g) == list.end()) list.push_back(&g);
}

void RendererRegistry::remove(Graphic& g) {
    auto it = table().find(g.sceneObjectPtr());
    if (it == table().end()) return;
    std::erase(it->second.graphics, &g);
    dropIfEmpty(g.sceneObjectPtr());
}

void RendererRegistry::add(Mask& m) { table()[m.sceneObjectPtr()].mask = &m; }

void RendererRegistry::remove(Mask& m) {
    auto it = table().find(m.sceneObjectPtr());
    if (it == table().end() || it->second.mask != &m) return;
    it->second.mask = nullptr;
    dropIfEmpty(m.sceneObjectPtr());
}

void RendererRegistry::add(Canvas& c) { table()[c.sceneObjectPtr()].canvas = &c; }

void RendererRegistry::remove(Canvas& c) {
    auto it = table().find(c.sceneObjectPtr());
    if (it == table().end() || it->second.canvas != &c) return;
    it->second.canvas = nullptr;
    dropIfEmpty(c.sceneObjectPtr());
}

const RendererParts* RendererRegistry::partsOf(const SceneObject& o) {
    auto it = table().find(&o);
    return it == table().end() ? nullptr : &it->second;
}

} // namespace hearth::engine
