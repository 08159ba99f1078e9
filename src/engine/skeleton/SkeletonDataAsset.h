#pragma once
// Skeleton files and texture atlases as bundle assets. A skeleton (".skel", or a ".json" whose text is a
// skeleton export) is read when it loads, together with the atlas of the same name beside it
// ("hero.skel" + "hero.atlas") and that atlas's page pictures, into skeleton data that every skeleton built
// from the asset shares. A ".atlas" loads as an AtlasAsset with its pages. A file that cannot be read logs
// an error naming it and what is wrong, and loads as nothing (a ".json" as its text).
//
// The skeleton asset is also a text asset (its bytes stay readable), so a ".json" that happens to be a
// skeleton still serves code that reads it as text.
#include <memory>
#include <string>

#include "core/Value.h"
#include "engine/asset/Asset.h"

namespace hearth::engine {

class Atlas;
class Bundle;
class SkeletonData;

class AtlasAsset : public Asset {
public:
    explicit AtlasAsset(std::shared_ptr<Atlas> atlas) : atlas_(std::move(atlas)) {}
    const std::shared_ptr<Atlas>& atlas() const { return atlas_; }

    // Parses `text` and loads its page pictures from the bundle, beside `fullName`. Throws core::Error
    // naming the atlas and the missing or broken picture.
    static std::shared_ptr<Atlas> read(const std::string& fullName, const std::string& text, const Bundle* bundle);

private:
    std::shared_ptr<Atlas> atlas_;
};

class SkeletonDataAsset : public TextAsset {
public:
    SkeletonDataAsset(std::string bytes, std::shared_ptr<SkeletonData> data)
        : TextAsset(std::move(bytes)), data_(std::move(data)) {}
    const std::shared_ptr<SkeletonData>& skeletonData() const { return data_; }

private:
    std::shared_ptr<SkeletonData> data_;
};

// A skeleton given to a component as an asset object or by asset name (looked up in the open bundles);
// throws core::Error naming `what` otherwise. Nil gives null.
std::shared_ptr<SkeletonData> skeletonDataFromValue(const core::Value& v, const std::string& what);

} // namespace hearth::engine
