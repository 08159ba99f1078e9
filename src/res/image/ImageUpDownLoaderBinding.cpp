// What scripts and prefabs reach of the image cache: the four operations and the six fields. The target of
// the two Set operations is a raw-image widget or a transform whose object carries one.
#include <optional>

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "engine/asset/Texture.h"
#include "engine/asset/ValueConversions.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RawImage.h"
#include "res/image/ImageUpDownLoader.h"

namespace hearth::res {

namespace {

using SetFn = void (ImageUpDownLoader::*)(engine::RawImage*, const std::string&, bool);

// Resolves the target and runs the operation. A transform without a raw image does nothing; with a transform
// a left-out isNativeSize counts as set, with a widget it must be given.
void setOn(ImageUpDownLoader& self, SetFn fn, const char* what, const core::Value& target, const std::string& imageName,
           std::optional<bool> isNativeSize) {
    if (target.isNilOrMissing())
        throw core::Error(std::string("ImageUpDownLoader.") + what + ": the target is " +
                          (target.isNil() ? "nil" : "a destroyed object"));
    if (auto* raw = target.as<engine::RawImage>()) {
        if (!isNativeSize)
            throw core::Error(std::string("ImageUpDownLoader.") + what + ": isNativeSize is required with a raw image");
        (self.*fn)(raw, imageName, *isNativeSize);
        return;
    }
    if (auto* transform = target.as<engine::Transform>()) {
        if (auto* raw = transform->sceneObject().GetComponent<engine::RawImage>())
            (self.*fn)(raw, imageName, isNativeSize.value_or(true));
        return;
    }
    throw core::Error(std::string("ImageUpDownLoader.") + what + ": a RawImage or a Transform expected, got " +
                      target.toString());
}

const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<ImageUpDownLoader>(r, "ImageUpDownLoader")
        .base<engine::Behaviour>()
        .constructor<>()
        .method("SetImageAsync", +[](ImageUpDownLoader& self, const core::Value& target, const std::string& imageName,
                                     std::optional<bool> isNativeSize) {
            setOn(self, &ImageUpDownLoader::SetImageAsync, "SetImageAsync", target, imageName, isNativeSize);
        })
        .method("SetHeadAsync", +[](ImageUpDownLoader& self, const core::Value& target, const std::string& imageName,
                                    std::optional<bool> isNativeSize) {
            setOn(self, &ImageUpDownLoader::SetHeadAsync, "SetHeadAsync", target, imageName, isNativeSize);
        })
        .method("UploadImage", +[](ImageUpDownLoader& self, const std::string& imageName) { self.UploadImage(imageName); })
        .method("DeleteAllFiles", +[](ImageUpDownLoader& self, std::optional<core::CallableRef> luaFuc) {
            self.DeleteAllFiles(luaFuc.value_or(nullptr));
        })
        .staticField("upload_url", &ImageUpDownLoader::upload_url)
        .staticField("download_url", &ImageUpDownLoader::download_url)
        .staticField("imageCachePath", &ImageUpDownLoader::imageCachePath)
        .staticField("headCachePath", &ImageUpDownLoader::headCachePath)
        .staticProperty("instance", +[] { return ImageUpDownLoader::instance(); },
                        +[](ImageUpDownLoader* loader) { ImageUpDownLoader::setInstance(loader); })
        .property("headPlaceHolder", +[](ImageUpDownLoader& self) { return self.headPlaceHolder; },
                  +[](ImageUpDownLoader& self, const core::Value& v) {
                      self.headPlaceHolder = engine::textureFromValue(v, "ImageUpDownLoader.headPlaceHolder");
                  });
});

} // namespace

} // namespace hearth::res
