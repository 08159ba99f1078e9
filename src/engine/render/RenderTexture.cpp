/*
 * Registers the render texture with the type registry: how scripts make one, its depth and its
 * created flag. The flag is only kept and reported here; releasing a texture frees no pixels.
 */
#include "engine/render/RenderTexture.h"

#include "core/ClassBuilder.h"
#include "core/Error.h"

namespace hearth::engine {

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<RenderTexture>(r, "RenderTexture", "Engine")
        .base<Texture>()
        .onFirstUse()
        .rawConstructor(+[](const core::Value* args, std::size_t n) -> core::Value {
            // The count is tested first, so args[0] and args[1] are read only when they exist, and
            // args[2] only when n is 3.
            if (n < 2 || n > 3 || !args[0].isNumber() || !args[1].isNumber() || (n == 3 && !args[2].isNumber()))
                throw core::Error("RenderTexture.New: takes a width, a height and an optional depth");
            // Without a depth it is 24, the same default as the C++ constructor's.
            return std::make_shared<RenderTexture>(static_cast<int>(args[0].asInt64()), static_cast<int>(args[1].asInt64()),
                                                   n == 3 ? static_cast<int>(args[2].asInt64()) : 24);
        })
        .staticMethod("GetTemporary", +[](int w, int h, std::optional<int> depth) {
            // Each call makes a new texture; there is no pool behind it.
            return std::make_shared<RenderTexture>(w, h, depth.value_or(24));
        })
        .staticMethod("ReleaseTemporary", +[](RenderTexture* t) {
            // Null is accepted. The object itself lives until its last shared owner lets go.
            if (t) t->created = false;
        })
        .field("depth", &RenderTexture::depth)
        .method("Create", +[](RenderTexture& t) { return t.created = true; })
        .method("Release", +[](RenderTexture& t) { t.created = false; })
        .method("IsCreated", +[](RenderTexture& t) { return t.created; })
        .method("GetPixel", &Texture::getPixel);
});

} // namespace hearth::engine
