#pragma once
// Conversions the components share for the values prefabs and scripts hand them: rectangles given as a Rect
// object, a Vector4 (x, y, width, height) or four numbers, and assets given as objects or by name. A name
// is looked up in the open bundles (full name, file name or file name without extension, any case), so a
// prefab can say "sprite": "ui/button".
#include <memory>
#include <string>

#include "core/Math.h"
#include "core/Value.h"

namespace hearth::engine {

class Component;
class Font;
class Material;
class RectTransform;
class Sprite;
class Texture;

// Throws core::Error naming `what` for a value that is no rectangle.
core::Rect rectFromValue(const core::Value& v, const std::string& what);

// Nil gives null; an object of the kind (a texture for a sprite field: its sprite) or the name of such an
// asset gives it; anything else, or a name no open bundle holds, throws core::Error naming `what`.
std::shared_ptr<Sprite> spriteFromValue(const core::Value& v, const std::string& what);
std::shared_ptr<Texture> textureFromValue(const core::Value& v, const std::string& what);
std::shared_ptr<Material> materialFromValue(const core::Value& v, const std::string& what);
// Also "default" (or the default font's own name, "DejaVuSans") for the built-in font.
std::shared_ptr<Font> fontFromValue(const core::Value& v, const std::string& what);

// User-interface components live on rectangles: gives the component's object a RectTransform (replacing a
// plain transform) and returns it.
RectTransform* ensureRectTransform(Component& c);

} // namespace hearth::engine
