/*
 * Registers loaders that turn bundle files into skeleton and atlas assets, and resolves script
 * values to skeleton data. Loading a skeleton first looks for the atlas of the same stem in the
 * bundle, decodes its page pictures, and then parses the skeleton text against that atlas. Parsing
 * code reports failures by throwing; the loaders catch those exceptions, log them and return null,
 * while skeletonDataFromValue() lets its errors reach the caller.
 */
#include "engine/skeleton/SkeletonDataAsset.h"

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "core/Log.h"
#include "engine/asset/AssetTypes.h"
#include "engine/asset/Bundle.h"
#include "engine/asset/Texture.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonJson.h"

namespace hearth::engine {

namespace {

// Keeps the trailing slash so that a file name can be appended directly: "ui/hero.atlas" gives
// "ui/", and a name without a folder gives an empty string.
std::string folderOf(const std::string& fullName) {
    const auto slash = fullName.find_last_of('/');
    return slash == std::string::npos ? std::string() : fullName.substr(0, slash + 1);
}

// Drops the extension, but only when the dot belongs to the file name: "ui/hero.skel" gives
// "ui/hero", while "v1.2/hero" stays whole.
std::string stemOf(const std::string& fullName) {
    const auto dot = fullName.find_last_of('.');
    const auto slash = fullName.find_last_of('/');
    return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? fullName : fullName.substr(0, dot);
}

std::shared_ptr<Asset> loadSkeleton(const std::string& fullName, std::string bytes, const Bundle* bundle) {
    try {
        std::shared_ptr<Atlas> atlas;
        const std::string atlasName = stemOf(fullName) + ".atlas";
        // Without a bundle, or without a matching entry in it, the atlas stays null and the
        // skeleton is still read.
        if (bundle)
            if (auto text = bundle->readEntry(atlasName)) atlas = AtlasAsset::read(atlasName, *text, bundle);
        auto data = SkeletonJson::read(bytes, fullName, atlas);
        // The bytes are moved into the asset only after parsing, which still needs them.
        return std::make_shared<SkeletonDataAsset>(std::move(bytes), std::move(data));
    } catch (const std::exception& e) {
        core::Log::error(e.what());
        return nullptr;
    }
}

// The value itself carries no information; initialising it runs the lambda, which registers the
// loaders during static initialisation.
const bool loaders = [] {
    AssetTypes::add(".skel", &loadSkeleton);
    AssetTypes::add(".atlas", [](const std::string& fullName, std::string bytes, const Bundle* bundle) -> std::shared_ptr<Asset> {
        try {
            return std::make_shared<AtlasAsset>(AtlasAsset::read(fullName, bytes, bundle));
        } catch (const std::exception& e) {
            core::Log::error(e.what());
            return nullptr;
        }
    });
    // Plain JSON stays a text asset; a skeleton export becomes skeleton data (and still reads as text). One
    // that looks like a skeleton but cannot be read as one logs why and still loads, as text.
    AssetTypes::add(".json", [](const std::string& fullName, std::string bytes, const Bundle* bundle) -> std::shared_ptr<Asset> {
        // loadSkeleton() receives a copy of the bytes, so the original is still intact for the
        // text asset if it returns null. Names containing ".sprite.json" stay text whatever they
        // hold.
        if (SkeletonJson::looksLikeSkeleton(bytes) && fullName.find(".sprite.json") == std::string::npos)
            if (auto skeleton = loadSkeleton(fullName, bytes, bundle)) return skeleton;
        return std::make_shared<TextAsset>(std::move(bytes));
    });
    return true;
}();

} // namespace

std::shared_ptr<Atlas> AtlasAsset::read(const std::string& fullName, const std::string& text, const Bundle* bundle) {
    std::shared_ptr<Atlas> atlas = Atlas::parse(text, fullName);
    for (AtlasPage& page : atlas->pages()) {
        const std::string picture = folderOf(fullName) + page.file;
        // Without a bundle no picture can be found, so an atlas with at least one page then
        // throws.
        std::optional<std::string> bytes = bundle ? bundle->readEntry(picture) : std::nullopt;
        if (!bytes) throw core::Error("atlas " + fullName + ": page picture " + picture + " is not in the bundle");
        std::string why;
        page.texture = Texture::decode(*bytes, &why);
        if (!page.texture) throw core::Error("atlas " + fullName + ": page picture " + picture + " cannot be decoded (" + why + ")");
        page.texture->setFilterMode(page.linear ? Texture::FilterMode::Bilinear : Texture::FilterMode::Point);
        // If either dimension is missing, both are taken from the decoded picture.
        if (page.width <= 0 || page.height <= 0) {
            page.width = page.texture->width();
            page.height = page.texture->height();
        }
    }
    return atlas;
}

std::shared_ptr<SkeletonData> skeletonDataFromValue(const core::Value& v, const std::string& what) {
    if (v.isNilOrMissing()) {
        // A destroyed object counts as nil yet is still an object, so it is reported as an error
        // instead of being taken for a deliberate nil.
        if (v.isObject()) throw core::Error(what + ": the skeleton asset was destroyed");
        return nullptr;
    }
    std::shared_ptr<core::Object> o;
    if (v.isObject()) o = v.asObject()->shared_from_this();
    else if (v.isText()) {
        // The first open bundle that actually yields an asset wins; one that lists the name but
        // loads nothing does not end the search. An asset of another kind does end it, and the
        // cast below then rejects it.
        for (const auto& b : Bundle::openBundles())
            if (b->contains(v.asText()))
                if ((o = b->loadAsset(v.asText()))) break;
        if (!o) throw core::Error(what + ": no skeleton asset named \"" + v.asText() + "\" in the open bundles");
    } else {
        throw core::Error(what + ": skeleton asset expected, got " + v.kindName());
    }
    if (auto s = std::dynamic_pointer_cast<SkeletonDataAsset>(o)) return s->skeletonData();
    throw core::Error(what + ": skeleton asset expected");
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<SkeletonDataAsset>(r, "SkeletonDataAsset", "Engine").base<TextAsset>();
    core::ClassBuilder<AtlasAsset>(r, "AtlasAsset", "Engine").base<Asset>();
});

} // namespace hearth::engine
