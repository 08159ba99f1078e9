#pragma once
// Which scene objects carry user-interface parts that are on: their graphics, mask and canvas. The parts
// enter when they are enabled and leave when they are disabled or destroyed, so building the draw list asks
// one table per object instead of inspecting every component.
#include <vector>

namespace hearth::engine {

class Canvas;
class Graphic;
class Mask;
class SceneObject;

struct RendererParts {
    std::vector<Graphic*> graphics; // in the order they were turned on
    Mask* mask = nullptr;
    Canvas* canvas = nullptr;
};

class RendererRegistry {
public:
    static void add(Graphic& g);
    static void remove(Graphic& g);
    static void add(Mask& m);
    static void remove(Mask& m);
    static void add(Canvas& c);
    static void remove(Canvas& c);
    // The parts on an object, or null when it has none.
    static const RendererParts* partsOf(const SceneObject& o);
};

} // namespace hearth::engine
