// A posed skeleton in a headless capture: the software renderer draws its regions where their bones put
// them, as a user-interface graphic and as a world skeleton seen by a camera, tinted by the skeleton's
// colour, with hidden slots and a moved pose showing at once.
#include <gtest/gtest.h>

#include "../UITestSupport.h"
#include "SkeletonTestSupport.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/asset/Texture2D.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonJson.h"
#include "engine/skeleton/SkeletonTracks.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonGraphic.h"

using namespace uitest;
using skeletontest::kGreen;
using skeletontest::kRed;

namespace {

const core::Color kBlack{0, 0, 0, 1};

void expectColor(const RendererFrame& f, int x, int y, core::Color want) {
    const core::Color c = f.pixelAtScreen(x, y);
    EXPECT_NEAR(c.r, want.r, 0.02) << "at " << x << "," << y;
    EXPECT_NEAR(c.g, want.g, 0.02) << "at " << x << "," << y;
    EXPECT_NEAR(c.b, want.b, 0.02) << "at " << x << "," << y;
}

// The skeleton's origin at screen (400, 300), one skeleton unit a pixel: the body (40 x 40, red) centred on
// the hip at (410, 300), the hat (20 x 20, green) centred on the tip at (410, 340).
void expectSetupPose(const RendererFrame& f) {
    expectColor(f, 410, 300, kRed);
    expectColor(f, 391, 281, kRed);
    expectColor(f, 428, 318, kRed);
    expectColor(f, 388, 300, kBlack);
    expectColor(f, 432, 300, kBlack);
    expectColor(f, 410, 325, kBlack);
    expectColor(f, 410, 340, kGreen);
    expectColor(f, 401, 331, kGreen);
    expectColor(f, 419, 349, kGreen);
    expectColor(f, 410, 352, kBlack);
}

class SkeletonDrawTest : public UIFixture {};

TEST_F(SkeletonDrawTest, AGraphicDrawsItsRegionsWhereItsBonesAre) {
    SceneObject* canvas = makeCanvas();
    auto* g = add<SkeletonGraphic>(canvas, "Hero", 400, 300, 20, 20); // the pivot (bottom left) at (400, 300)
    g->setSkeletonData(skeletontest::readSkeleton());
    g->Initialize(false);
    expectSetupPose(Renderer::instance().render());

    Skeleton& s = *g->skeleton();
    s.color = {0.5f, 1, 1, 1}; // tints every region
    expectColor(Renderer::instance().render(), 410, 300, {0.5f, 0, 0, 1});
    s.color = {1, 1, 1, 1};
    s.findSlot("hat")->attachment = nullptr;
    const RendererFrame& f = Renderer::instance().render();
    expectColor(f, 410, 340, kBlack);
    expectColor(f, 410, 300, kRed);

    // Half a second of "wave": the hip has stepped 10 units right, the hat is gone, the body half faded.
    g->state()->setAnimation(0, "wave", false);
    g->player.update(0.5f);
    const RendererFrame& moved = Renderer::instance().render();
    expectColor(moved, 395, 300, kBlack);
    expectColor(moved, 435, 300, {0.25f, 0, 0, 1}); // half-white red at half alpha over black
    expectColor(moved, 410, 340, kBlack);
}

TEST_F(SkeletonDrawTest, AWorldSkeletonIsDrawnByTheCamera) {
    SceneObject* camObject = SceneObject::New("Main Camera");
    camObject->transform()->setPosition({0, 0, -10});
    camObject->AddComponent<Camera>()->setBackgroundColor(kBlack); // 60 pixels a world unit
    SceneObject* hero = SceneObject::New("Hero");
    auto* k = hero->AddComponent<SkeletonAnimation>();
    k->unitsPerWorldUnit = 60;
    k->setSkeletonData(skeletontest::readSkeleton());
    expectSetupPose(Renderer::instance().render());
    k->skeleton()->flipX = true;
    k->skeleton()->updateWorldTransform();
    const RendererFrame& f = Renderer::instance().render();
    expectColor(f, 390, 300, kRed);
    expectColor(f, 428, 300, kBlack);
    expectColor(f, 390, 340, kGreen);
}

TEST_F(SkeletonDrawTest, ARegionStoredTurnedOnItsPageIsDrawnUpright) {
    // A 4 x 2 picture, green over red, stored turned a quarter turn clockwise: a 2 x 4 area whose right
    // column (the picture's top edge) is green.
    auto page = std::make_shared<Texture2D>(2, 4);
    for (int y = 0; y < 4; ++y) {
        page->setPixel(0, y, kRed);
        page->setPixel(1, y, kGreen);
    }
    page->setFilterMode(Texture::FilterMode::Point);
    auto atlas = Atlas::parse("turned.png\nsize: 2,4\nflag\n  rotate: true\n  xy: 0, 0\n  size: 4, 2\n", "turned.atlas");
    atlas->pages()[0].texture = page;
    auto data = SkeletonJson::read(R"({"bones": [{"name": "root"}], "slots": [{"name": "flag", "bone": "root", "attachment": "flag"}],
      "skins": [{"name": "default", "attachments": {"flag": {"flag": {"width": 40, "height": 20}}}}]})",
                                   "flag.skel", atlas);
    SceneObject* canvas = makeCanvas();
    auto* g = add<SkeletonGraphic>(canvas, "Flag", 400, 300, 20, 20);
    g->setSkeletonData(data);
    const RendererFrame& f = Renderer::instance().render();
    expectColor(f, 382, 308, kGreen);
    expectColor(f, 418, 308, kGreen);
    expectColor(f, 382, 291, kRed);
    expectColor(f, 418, 291, kRed);
    expectColor(f, 400, 312, kBlack);
    expectColor(f, 422, 300, kBlack);
}

} // namespace
