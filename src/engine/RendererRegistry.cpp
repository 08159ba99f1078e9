/*
 * Keeps a process-wide table from scene object to the graphics, mask and canvas on it, so a lookup
 * by object finds its drawing parts without searching components. The add and remove calls change
 * the entry under the part's current scene object, so both must see the same owner. Entries hold
 * bare pointers and own nothing. Lookups, removals and the adding of a graphic also prune dead
 * parts, and an entry left with nothing is erased.
 */
#include "engine/RendererRegistry.h"

#include <algorithm>
#include <unordered_map>

#include "engine/Canvas.h"
#include "engine/Graphic.h"
#include "engine/Mask.h"
#include "engine/SceneObject.h"

namespace hearth::engine {

namespace {

// Each entry keeps weak references beside the pointers, so parts that went away without being disabled (a
// tree dropped without life-cycle calls) are dropped at the next lookup instead of reached.
struct Entry {
    RendererParts parts;
    std::vector<std::weak_ptr<core::Object>> graphicRefs;
    std::weak_ptr<core::Object> maskRef, canvasRef;
};

std::unordered_map<const SceneObject*, Entry>& table() {
    static std::unordered_map<const SceneObject*, Entry> t;
    return t;
}

// The order of the tests matters: destroyed() reads through p, so it may run only once the weak
// reference has shown that the object still exists.
template <class T> bool gone(T* p, const std::weak_ptr<core::Object>& w) { return !p || w.expired() || p->destroyed(); }

// Forgets what is gone; true when nothing is left.
bool prune(Entry& e) {
    // Runs from the back so that an erase shifts only slots already visited. Both lists lose the
    // same index, because graphicRefs[i] must go on describing graphics[i].
    for (std::size_t i = e.parts.graphics.size(); i-- > 0;)
        if (gone(e.parts.graphics[i], e.graphicRefs[i])) {
            e.parts.graphics.erase(e.parts.graphics.begin() + static_cast<long>(i));
            e.graphicRefs.erase(e.graphicRefs.begin() + static_cast<long>(i));
        }
    if (e.parts.mask && gone(e.parts.mask, e.maskRef)) e.parts.mask = nullptr;
    if (e.parts.canvas && gone(e.parts.canvas, e.canvasRef)) e.parts.canvas = nullptr;
    return e.parts.graphics.empty() && !e.parts.mask && !e.parts.canvas;
}

void dropIfEmpty(const SceneObject* o) {
    auto it = table().find(o);
    if (it != table().end() && prune(it->second)) table().erase(it);
}

} // namespace

void RendererRegistry::add(Graphic& g) {
    Entry& e = table()[g.sceneObjectPtr()];
    // Pruning comes before the duplicate test because a new graphic can be allocated at a dead
    // one's address. Its stale pointer would match, and the new graphic would be left with an
    // expired reference.
    prune(e);
    if (std::find(e.parts.graphics.begin(), e.parts.graphics.end(), &g) != e.parts.graphics.end()) return;
    e.parts.graphics.push_back(&g);
    e.graphicRefs.push_back(g.weak_from_this());
}

void RendererRegistry::remove(Graphic& g) {
    auto it = table().find(g.sceneObjectPtr());
    if (it == table().end()) return;
    auto& list = it->second.parts.graphics;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == &g) {
            list.erase(list.begin() + static_cast<long>(i));
            it->second.graphicRefs.erase(it->second.graphicRefs.begin() + static_cast<long>(i));
            break;
        }
    dropIfEmpty(g.sceneObjectPtr());
}

void RendererRegistry::add(Mask& m) {
    Entry& e = table()[m.sceneObjectPtr()];
    e.parts.mask = &m;
    e.maskRef = m.weak_from_this();
}

void RendererRegistry::remove(Mask& m) {
    auto it = table().find(m.sceneObjectPtr());
    // Only the mask now in the slot may clear it; if another mask has since been added to the
    // object, removing the earlier one changes nothing.
    if (it == table().end() || it->second.parts.mask != &m) return;
    it->second.parts.mask = nullptr;
    dropIfEmpty(m.sceneObjectPtr());
}

void RendererRegistry::add(Canvas& c) {
    Entry& e = table()[c.sceneObjectPtr()];
    e.parts.canvas = &c;
    e.canvasRef = c.weak_from_this();
}

void RendererRegistry::remove(Canvas& c) {
    auto it = table().find(c.sceneObjectPtr());
    if (it == table().end() || it->second.parts.canvas != &c) return;
    it->second.parts.canvas = nullptr;
    dropIfEmpty(c.sceneObjectPtr());
}

// The pointer returned leads into the table and stays good only until that entry is erased, so
// callers should look it up again rather than store it.
const RendererParts* RendererRegistry::partsOf(const SceneObject& o) {
    auto it = table().find(&o);
    if (it == table().end()) return nullptr;
    if (prune(it->second)) {
        table().erase(it);
        return nullptr;
    }
    return &it->second.parts;
}

} // namespace hearth::engine
