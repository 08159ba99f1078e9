/*
 * Resolves the loosely typed values of prefabs and scripts into rectangles and shared assets, and
 * gives a component's object a RectTransform when it lacks one. The asset converters share one
 * path: objectOf turns the value into an object, going through findAsset for text, and the
 * converter then casts that object to its own kind. A failed cast throws, while a null from
 * objectOf is passed straight on.
 */
#include "engine/asset/ValueConversions.h"

#include "core/Error.h"
#include "engine/asset/Bundle.h"
#include "engine/asset/Font.h"
#include "engine/asset/Material.h"
#include "engine/asset/Sprite.h"
#include "engine/asset/Texture.h"
#include "engine/scene/RectValue.h"
#include "engine/scene/SceneObject.h"

namespace hearth::engine {

namespace {

// The first open bundle that both contains and loads the name wins; one whose load gives null is
// passed over for the next. The kind wanted plays no part in the search, only in the caller's
// cast.
std::shared_ptr<Asset> findAsset(const std::string& name) {
    for (const auto& b : Bundle::openBundles())
        if (b && b->isOpen() && b->contains(name))
            if (auto a = b->loadAsset(name)) return a;
    return nullptr;
}


// The object a value names: itself, or the asset of that name.
std::shared_ptr<core::Object> objectOf(const core::Value& v, const std::string& what, const char* kind) {
    if (v.isNilOrMissing()) {
        // A value that counts as nil yet is still an object refers to a destroyed one; throwing
        // keeps it from passing as a deliberate nil.
        if (v.isObject()) throw core::Error(what + ": the " + kind + " was destroyed");
        return nullptr;
    }
    if (v.isObject()) return v.asObject()->shared_from_this();
    if (v.isText()) {
        if (auto a = findAsset(v.asText())) return a;
        throw core::Error(what + ": no " + kind + " asset named \"" + v.asText() + "\" in the open bundles");
    }
    throw core::Error(what + ": " + kind + " expected, got " + v.kindName());
}

} // namespace

core::Rect rectFromValue(const core::Value& v, const std::string& what) {
    if (auto* r = v.as<RectValue>()) return r->rect;
    if (v.kind() == core::ValueKind::Vector4) {
        const auto q = v.asVector4();
        return {q.x, q.y, q.z, q.w};
    }
    if (v.isArray() || v.isTable()) {
        // Arrays and tables become one flat list, so 10, 20, 100, 30 gives x 10, y 20, width 100
        // and height 30.
        const core::Values a = v.isArray() ? v.asArray() : v.asTable()->toArray();
        // The size is tested first, which keeps the four indexes in range; a list of another
        // length or with a non-number falls through to the throw.
        if (a.size() == 4 && a[0].isNumber() && a[1].isNumber() && a[2].isNumber() && a[3].isNumber())
            return {static_cast<float>(a[0].asNumber()), static_cast<float>(a[1].asNumber()),
                    static_cast<float>(a[2].asNumber()), static_cast<float>(a[3].asNumber())};
    }
    throw core::Error(what + ": a Rect (or x, y, width, height) expected, got " + v.kindName());
}

std::shared_ptr<Sprite> spriteFromValue(const core::Value& v, const std::string& what) {
    auto o = objectOf(v, what, "sprite");
    if (!o) return nullptr;
    if (auto s = std::dynamic_pointer_cast<Sprite>(o)) return s;
    if (auto t = std::dynamic_pointer_cast<Texture>(o)) return t->sprite();
    throw core::Error(what + ": sprite expected");
}

std::shared_ptr<Texture> textureFromValue(const core::Value& v, const std::string& what) {
    auto o = objectOf(v, what, "texture");
    if (!o) return nullptr;
    if (auto t = std::dynamic_pointer_cast<Texture>(o)) return t;
    // The reverse of the sprite case: a sprite is accepted here and gives its texture.
    if (auto s = std::dynamic_pointer_cast<Sprite>(o)) return s->texture();
    throw core::Error(what + ": texture expected");
}

std::shared_ptr<Material> materialFromValue(const core::Value& v, const std::string& what) {
    auto o = objectOf(v, what, "material");
    if (!o) return nullptr;
    if (auto m = std::dynamic_pointer_cast<Material>(o)) return m;
    throw core::Error(what + ": material expected");
}

std::shared_ptr<Font> fontFromValue(const core::Value& v, const std::string& what) {
    // Tested before the bundles are searched, so a bundle's own asset named "default" cannot be
    // reached by that text.
    if (v.isText() && (v.asText() == "default" || v.asText() == Font::kDefaultName)) {
        if (auto f = Font::defaultFont()) return f;
        throw core::Error(what + ": the default font is not installed (" + Font::defaultPath() + ")");
    }
    auto o = objectOf(v, what, "font");
    if (!o) return nullptr;
    if (auto f = std::dynamic_pointer_cast<Font>(o)) return f;
    throw core::Error(what + ": font expected");
}

RectTransform* ensureRectTransform(Component& c) {
    if (auto* rt = dynamic_cast<RectTransform*>(c.transform())) return rt;
    // Reached only when the transform is not already a RectTransform, so repeated calls add
    // nothing.
    return c.sceneObject().AddComponent<RectTransform>();
}

} // namespace hearth::engine
