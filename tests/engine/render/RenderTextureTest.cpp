/*
 * Checks where a camera's picture goes: into its target texture if it has one, otherwise onto the
 * screen. Both tests share a scene of one green square before a navy background, render it, and
 * read single pixels from the texture and the screen frame. The view's scale follows from the
 * height of whatever is drawn into, so the same square covers a different number of pixels in
 * each.
 */
#include <gtest/gtest.h>

#include "../UITestSupport.h"
#include "engine/asset/Sprite.h"
#include "engine/asset/Texture2D.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/world/SpriteRenderer.h"

using namespace uitest;

namespace {

// Navy marks what the camera cleared, as distinct from black or empty pixels it didn't draw.
const core::Color kGreen{0, 1, 0, 1}, kNavy{0, 0, 0.5f, 1};

// Alpha is not compared; a test that depends on it has to check it separately.
void expectColor(core::Color c, core::Color want, const char* where) {
    EXPECT_NEAR(c.r, want.r, 0.01) << where;
    EXPECT_NEAR(c.g, want.g, 0.01) << where;
    EXPECT_NEAR(c.b, want.b, 0.01) << where;
}

class RenderTextureTest : public UIFixture {
protected:
    // A camera ten units high at (0, 0, -10) and a 0.6-unit green square at the origin.
    Camera* scene() {
        SceneObject* camObject = SceneObject::New("Main Camera");
        camObject->transform()->setPosition({0, 0, -10});
        Camera* cam = camObject->AddComponent<Camera>();
        cam->setBackgroundColor(kNavy);
        auto green = std::make_shared<Texture2D>(60, 60);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x) green->setPixel(x, y, kGreen);
        // Without blending between texels the square keeps hard edges, so pixels close to them can
        // be checked.
        green->setFilterMode(Texture::FilterMode::Point);
        // The fixture shares ownership, so the texture lasts through the test whatever the sprite
        // holds on to.
        keep_ = green;
        SceneObject::New("Hero")->AddComponent<SpriteRenderer>()->setSprite(green->sprite());
        return cam;
    }
    std::shared_ptr<Texture> keep_;
};

TEST_F(RenderTextureTest, ACameraWithATargetDrawsIntoItAtTheTexturesSizeAndNotOntoTheScreen) {
    Camera* cam = scene();
    auto target = std::make_shared<RenderTexture>(100, 100);
    cam->setTargetTexture(target);
    EXPECT_EQ(cam->pixelRect().width, 100);
    // Ten units over 100 pixels of texture height; the screen's 600 pixels would give a sixth of
    // that.
    EXPECT_NEAR(cam->unitsPerPixel(), 0.1f, 1e-6);

    const RendererFrame& screen = Renderer::instance().render();
    // Ten pixels a unit: the square covers 6 pixels around the centre of the texture.
    expectColor(target->getPixel(50, 50), kGreen, "texture centre");
    // The square runs from about 47 to 53, so 52 is inside and 54 outside.
    expectColor(target->getPixel(52, 52), kGreen, "inside the square");
    expectColor(target->getPixel(54, 54), kNavy, "just outside the square");
    expectColor(target->getPixel(5, 95), kNavy, "texture corner");
    // The screen shows nothing of that camera.
    expectColor(screen.pixelAtScreen(400, 300), {0, 0, 0, 1}, "screen centre");
    expectColor(screen.pixelAtScreen(10, 10), {0, 0, 0, 1}, "screen corner");
}

TEST_F(RenderTextureTest, RenderDrawsAtOnceAndAViewportIsAPartOfTheTexture) {
    Camera* cam = scene();
    auto target = std::make_shared<RenderTexture>(200, 100);
    cam->setTargetTexture(target);
    cam->setRect({0.5f, 0, 0.5f, 1}); // the right half
    // Draws this one camera without rendering a whole frame. The view is x 100 to 200 of the
    // texture, so the square sits at x = 150.
    Renderer::instance().renderToTexture(*cam);
    expectColor(target->getPixel(150, 50), kGreen, "centre of the right half");
    expectColor(target->getPixel(120, 10), kNavy, "right half");
    const core::Color left = target->getPixel(50, 50);
    // Zero alpha tells pixels nobody drew from ones cleared to an opaque colour.
    EXPECT_EQ(left.a, 0) << "the left half stays untouched";

    // The viewport stays set, so on the 800x600 screen the view is the right half, centred on
    // (600, 300).
    cam->setTargetTexture(nullptr);
    const RendererFrame& screen = Renderer::instance().render();
    expectColor(screen.pixelAtScreen(600, 300), kGreen, "back on the screen");
}

} // namespace
