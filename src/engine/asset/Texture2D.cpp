// The script face of textures, and the loader that turns a bundle's .png / .jpg entries into textures with
// the sprite settings of their `.sprite.json` sidecar.
#include "engine/asset/Texture2D.h"

#include "core/ClassBuilder.h"
#include "core/Log.h"
#include "engine/asset/AssetTypes.h"
#include "engine/asset/Bundle.h"
#include "engine/asset/Sprite.h"

namespace hearth::engine {

namespace {

// "assets/ui/ok.png" looks for "assets/ui/ok.sprite.json", then "assets/ui/ok.png.sprite.json".
std::optional<std::string> sidecarOf(const std::string& fullName, const Bundle* bundle) {
    if (!bundle) return std::nullopt;
    const auto dot = fullName.find_last_of('.');
    const std::string stem = dot == std::string::npos ? fullName : fullName.substr(0, dot);
    if (auto s = bundle->readEntry(stem + ".sprite.json")) return s;
    return bundle->readEntry(fullName + ".sprite.json");
}

std::shared_ptr<Asset> loadPicture(const std::string& fullName, std::string bytes, const Bundle* bundle) {
    std::string why;
    std::shared_ptr<Texture> t = Texture::decode(bytes, &why);
    if (!t) {
        // Nothing is lost: the entry still loads, as its bytes; a widget given it says it is no picture.
        core::Log::info("texture " + fullName + " cannot be decoded (" + why + "): it loads as bytes");
        return std::make_shared<TextAsset>(std::move(bytes));
    }
    const auto slash = fullName.find_last_of('/');
    std::string name = fullName.substr(slash == std::string::npos ? 0 : slash + 1);
    if (const auto dot = name.find_last_of('.'); dot != std::string::npos) name.resize(dot);
    t->setName(name);
    if (auto side = sidecarOf(fullName, bundle)) {
        try {
            t->setSpriteSettings(parseSpriteSettings(*side, fullName));
        } catch (const std::exception& e) {
            core::Log::warning(e.what()); // the picture still loads, as a whole-picture sprite
        }
    }
    return t;
}

const bool loaders = [] {
    for (const char* ext : {".png", ".jpg", ".jpeg"}) AssetTypes::add(ext, &loadPicture);
    return true;
}();

const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Texture>(r, "Texture", "Engine")
        .base<Asset>()
        .property("width", &Texture::width)
        .property("height", &Texture::height)
        .property("filterMode", +[](Texture& t) { return static_cast<int>(t.filterMode()); },
                  +[](Texture& t, int m) { t.setFilterMode(static_cast<Texture::FilterMode>(std::clamp(m, 0, 2))); })
        .property("wrapMode", +[](Texture& t) { return static_cast<int>(t.wrapMode()); },
                  +[](Texture& t, int m) { t.setWrapMode(m == 0 ? Texture::WrapMode::Repeat : Texture::WrapMode::Clamp); });
    core::ClassBuilder<Texture2D>(r, "Texture2D", "Engine")
        .base<Texture>()
        .constructor<int, int>()
        .method("LoadImage", +[](Texture2D& t, const core::Bytes& b) { return t.loadImage(b.data); })
        .method("EncodeToPNG", +[](Texture2D& t) { return core::Bytes{t.encodePng()}; })
        .method("EncodeToJPG", +[](Texture2D& t, std::optional<int> q) { return core::Bytes{t.encodeJpg(q.value_or(75))}; })
        .method("GetPixel", &Texture::getPixel)
        .method("SetPixel", &Texture::setPixel)
        .method("Apply", +[](Texture2D&) {}) // pixels are used as they are: nothing to upload
        .method("Resize", +[](Texture2D& t, int w, int h) {
            Texture2D fresh(w, h);
            t.setPixels(w, h, std::move(fresh.pixels()));
        });
});

} // namespace

} // namespace hearth::engine
