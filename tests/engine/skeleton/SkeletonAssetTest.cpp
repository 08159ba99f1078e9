// Skeletons and atlases as bundle assets: a .skel (or a skeleton .json) loads with the atlas of its name and
// that atlas's page pictures into shared skeleton data; plain .json stays text; a broken file or a missing
// page logs an error naming it and loads as nothing.
#include <gtest/gtest.h>

#include "../asset/BundleTestSupport.h"
#include "SkeletonTestSupport.h"
#include "core/Error.h"
#include "engine/scene/SceneObject.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonDataAsset.h"
#include "engine/skeleton/SkeletonGraphic.h"

using namespace skeletontest;
using namespace hearth::engine::testing;

namespace {

class SkeletonAssetTest : public BundleFilesTest {
protected:
    std::shared_ptr<Bundle> open(std::map<std::string, std::string> entries) {
        writeBundle(dir / "hero.bundle", entries);
        auto b = Bundle::open((dir / "hero.bundle").string());
        EXPECT_NE(b, nullptr);
        return b;
    }
};

TEST_F(SkeletonAssetTest, ASkeletonLoadsWithItsAtlasAndPagesIntoSharedData) {
    auto b = open({{"assets/hero/hero.skel", kSkeleton},
                   {"assets/hero/hero.atlas", kAtlas},
                   {"assets/hero/parts.png", partsPicture()->encodePng()},
                   {"assets/hero/twin.json", kSkeleton},
                   {"assets/hero/twin.atlas", kAtlas},
                   {"assets/hero/plain.json", "{\"bones\": 1}"}});
    auto skel = std::dynamic_pointer_cast<SkeletonDataAsset>(b->loadAsset("assets/hero/hero.skel"));
    ASSERT_NE(skel, nullptr) << (warnings.empty() ? "" : warnings.front());
    auto data = skel->skeletonData();
    EXPECT_EQ(data->bones.size(), 4u);
    const RegionAttachment* hat = data->defaultSkin()->find(data->findSlot("hat"), "hat");
    ASSERT_NE(hat, nullptr);
    ASSERT_NE(hat->quad().texture, nullptr) << "the page picture is bound";
    EXPECT_EQ(hat->quad().texture->width(), 8);

    // Two skeletons from the asset share its data.
    Skeleton a(data), c(data);
    EXPECT_EQ(a.data(), c.data());

    auto twin = std::dynamic_pointer_cast<SkeletonDataAsset>(b->loadAsset("assets/hero/twin.json"));
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->text(), kSkeleton) << "a skeleton .json still reads as text";
    auto plain = b->loadAsset("assets/hero/plain.json");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<SkeletonDataAsset>(plain), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<TextAsset>(plain), nullptr);

    // A component field takes the asset by name.
    SceneObject* o = SceneObject::New("Portrait");
    auto* g = o->AddComponent<SkeletonGraphic>();
    g->setSkeletonData(skeletonDataFromValue(core::Value("assets/hero/hero.skel"), "SkeletonGraphic.skeletonDataAsset"));
    EXPECT_EQ(g->player.skeletonData(), data);
    EXPECT_TRUE(g->valid());
    EXPECT_THROW(skeletonDataFromValue(core::Value("nothing"), "SkeletonGraphic.skeletonDataAsset"), core::Error);
}

TEST_F(SkeletonAssetTest, BrokenFilesAndMissingPagesLogTheFileAndLoadAsNothing) {
    std::string broken = kSkeleton;
    broken.replace(broken.find("\"parent\": \"hip\""), 15, "\"parent\": \"leg\"");
    auto b = open({{"assets/hero/broken.skel", broken},
                   {"assets/hero/broken.atlas", kAtlas},
                   {"assets/hero/parts.png", partsPicture()->encodePng()},
                   {"assets/hero/lost.skel", kSkeleton},
                   {"assets/hero/lost.atlas", "elsewhere.png\nsize: 8,8\nhat\n  xy: 0, 0\n  size: 4, 4\n"},
                   {"assets/hero/notes.json", "{\"skeleton\": \"tall\", \"bones\": \"many\"}"}});
    EXPECT_EQ(b->loadAsset("assets/hero/broken.skel"), nullptr);
    EXPECT_EQ(b->loadAsset("assets/hero/lost.skel"), nullptr);
    // A .json that only looks like a skeleton says why it is none and still loads as its text.
    auto notes = std::dynamic_pointer_cast<TextAsset>(b->loadAsset("assets/hero/notes.json"));
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<SkeletonDataAsset>(notes), nullptr);
    EXPECT_EQ(notes->text(), "{\"skeleton\": \"tall\", \"bones\": \"many\"}");
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_NE(warnings[2].find("skeleton assets/hero/notes.json: no bones"), std::string::npos) << warnings[2];
    EXPECT_NE(warnings[0].find("skeleton assets/hero/broken.skel: bone \"arm\" names a missing bone \"leg\""), std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[1].find("atlas assets/hero/lost.atlas: page picture assets/hero/elsewhere.png is not in the bundle"),
              std::string::npos)
        << warnings[1];
}

} // namespace
