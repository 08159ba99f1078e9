// The software renderer: images plain, tinted, sliced and rotated, raw images' uv rectangles, texts, masks,
// the cut-out shaders, cameras with their world sprites and canvases, and the frame handed to the platform.
#include <gtest/gtest.h>

#include "../UITestSupport.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/object/LifeCycle.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Outline.h"
#include "engine/ui/Shadow.h"
#include "engine/asset/Material.h"
#include "engine/platform/PlatformBackend.h"
#include "engine/ui/RawImage.h"
#include "engine/event/Raycaster.h"
#include "engine/render/Renderer.h"
#include "engine/asset/Sprite.h"
#include "engine/world/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "engine/asset/Texture2D.h"

using namespace uitest;

namespace {

const core::Color kBlack{0, 0, 0, 1}, kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kWhite{1, 1, 1, 1};

// Takes screen coordinates, counted from the bottom left. The tolerance leaves room for rounding
// to 8-bit channels, where a step is about 0.004; alpha is not compared.
void expectColor(const RendererFrame& f, int x, int y, core::Color want) {
    const core::Color c = f.pixelAtScreen(x, y);
    EXPECT_NEAR(c.r, want.r, 0.01) << "at " << x << "," << y;
    EXPECT_NEAR(c.g, want.g, 0.01) << "at " << x << "," << y;
    EXPECT_NEAR(c.b, want.b, 0.01) << "at " << x << "," << y;
}

// Point filtering keeps the edges between texels sharp, so a test can check the pixels on either
// side of one.
std::shared_ptr<Texture> solid(int w, int h, core::Color c) {
    auto t = std::make_shared<Texture2D>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t->setPixel(x, y, c);
    t->setFilterMode(Texture::FilterMode::Point);
    return t;
}

class RendererTest : public UIFixture {
protected:
    // The base fixture has to be set up before objects are made. This canvas is the first in each
    // test, which matters where drawing order between canvases is checked.
    void SetUp() override {
        UIFixture::SetUp();
        canvas = makeCanvas();
    }
    // x and y place the lower-left corner relative to the parent's; on the unscaled canvas a unit
    // is a pixel.
    Image* image(SceneObject* parent, float x, float y, float w, float h, core::Color c) {
        Image* i = add<Image>(parent, "Image", x, y, w, h);
        i->setColor(c);
        return i;
    }
    // Hands out a reference and not a copy, so tests finish reading one result before they render
    // again.
    const RendererFrame& render() { return Renderer::instance().render(); }
    SceneObject* canvas = nullptr;
};

TEST_F(RendererTest, AnImageFillsItsRectangleWithItsColour) {
    image(canvas, 100, 50, 200, 100, kRed);
    const RendererFrame& f = render();
    EXPECT_EQ(f.width, 800);
    EXPECT_EQ(f.height, 600);
    // The rectangle is half-open: it covers x 100 to 299 and y 50 to 149, and pixels 300 and 150
    // are already outside.
    expectColor(f, 100, 50, kRed);
    expectColor(f, 299, 149, kRed);
    expectColor(f, 300, 100, kBlack);
    expectColor(f, 150, 150, kBlack);
    expectColor(f, 99, 100, kBlack);
    // Screen row 50 from the bottom is frame row 549 from the top.
    EXPECT_EQ(f.pixel(150, 549), f.pixelAtScreen(150, 50));
}

TEST_F(RendererTest, LaterSiblingsDrawOnTopAndBlendByAlpha) {
    image(canvas, 0, 0, 100, 100, kRed);
    Image* veil = image(canvas, 50, 0, 100, 100, {1, 1, 1, 0.5f});
    const RendererFrame& f = render();
    expectColor(f, 25, 50, kRed);
    // Half white over red: red stays 1 and the others become 0.5. Over the black screen all three
    // become 0.5.
    expectColor(f, 75, 50, {1, 0.5f, 0.5f, 1});
    expectColor(f, 125, 50, {0.5f, 0.5f, 0.5f, 1});
    // What is drawn on top is what a touch hits.
    auto hits = Raycaster::RaycastAll({75, 50});
    ASSERT_EQ(hits.size(), 2u);
    // Hits are listed from the top down, so the veil comes before the red image it covers.
    EXPECT_EQ(hits[0]->component(), veil);
    veil->CrossFadeAlpha(0, 0, true); // faded out: drawn no more
    expectColor(render(), 75, 50, kRed);
}

TEST_F(RendererTest, ASlicedSpriteKeepsItsBorders) {
    // 4x4 texels: a 1-texel red frame around a blue middle.
    auto t = solid(4, 4, kRed);
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 3; ++x) t->setPixel(x, y, kBlue);
    Image* img = image(canvas, 0, 0, 40, 20, kWhite);
    // The last argument gives a border of one texel on each side. Borders keep their size, so at
    // 40x20 the blue middle stretches to 38x18.
    img->setSprite(Sprite::Create(t, {0, 0, 4, 4}, {0.5f, 0.5f}, 100, {1, 1, 1, 1}));
    img->setType(Image::Type::Sliced);
    const RendererFrame& f = render();
    expectColor(f, 0, 0, kRed);
    expectColor(f, 20, 0, kRed);  // bottom edge: one pixel high
    expectColor(f, 20, 1, kBlue); // the stretched middle
    expectColor(f, 38, 10, kBlue);
    expectColor(f, 39, 10, kRed);
    // Without its centre a sliced image draws the frame alone, and the black screen shows through.
    img->fillCenter = false;
    expectColor(render(), 20, 10, kBlack);
    img->setType(Image::Type::Simple); // stretched: the frame grows with it
    // Each texel is now 10 pixels wide, so the left frame column reaches x = 9; sliced, x = 8
    // would be in the middle.
    expectColor(render(), 8, 10, kRed);
}

TEST_F(RendererTest, AFilledImageShowsOnlyItsFilledPart) {
    Image* img = image(canvas, 0, 0, 100, 10, kGreen);
    img->setType(Image::Type::Filled);
    img->fillMethod = Image::FillMethod::Horizontal;
    // 0.3 of 100 pixels fills x 0 to 29.
    img->setFillAmount(0.3f);
    expectColor(render(), 29, 5, kGreen);
    expectColor(render(), 31, 5, kBlack);
    // Origin 1 fills from the right instead, so the same amount covers x 70 to 99.
    img->fillOrigin = 1;
    expectColor(render(), 71, 5, kGreen);
    expectColor(render(), 69, 5, kBlack);
}

TEST_F(RendererTest, ARawImageShowsThePartOfItsTextureItsUvRectNames) {
    auto t = solid(2, 1, kRed);
    t->setPixel(1, 0, kGreen);
    RawImage* raw = add<RawImage>(canvas, "Raw", 0, 0, 50, 50);
    raw->setTexture(t);
    // Two texels over 50 pixels give 25 each, so x = 10 shows the red one and x = 40 the green
    // one.
    expectColor(render(), 10, 25, kRed);
    expectColor(render(), 40, 25, kGreen);
    // The rectangle is in fractions of the texture: starting at 0.5 with a width of 0.5 leaves
    // just the green texel.
    raw->setUvRect({0.5f, 0, 0.5f, 1});
    expectColor(render(), 10, 25, kGreen);
    // The native size counts the visible part and not the whole texture: 2 x 0.5 = 1 texel wide
    // and 1 high.
    raw->SetNativeSize();
    EXPECT_EQ(raw->rectTransform()->sizeDelta(), (core::Vector2{1, 1}));
}

TEST_F(RendererTest, ARotatedImageCoversItsTurnedShape) {
    Image* img = image(canvas, 350, 250, 100, 100, kWhite);
    RectTransform* rt = img->rectTransform();
    // The image turns around its pivot. With the pivot in the middle, the position has to become
    // (400, 300) to keep the image over the same place.
    rt->setPivot({0.5f, 0.5f});
    rt->setAnchoredPosition({400, 300});
    rt->setLocalEulerAngles({0, 0, 45});
    const RendererFrame& f = render();
    expectColor(f, 400, 300, kWhite);
    // Half the diagonal is 50 x 1.414, about 70.7, so 65 pixels above the centre is still inside.
    expectColor(f, 400, 365, kWhite); // a turned corner reaches 70 px up
    // 45 pixels off both ways adds up to 90, beyond the 70.7 at which the turned square ends.
    expectColor(f, 355, 255, kBlack); // the unturned corner is empty
}

TEST_F(RendererTest, TextDrawsInkInsideItsRectangleWhereItsAlignmentPutsIt) {
    Text* t = add<Text>(canvas, "Label", 100, 100, 400, 100);
    t->setText("Hearth WWWW");
    t->setFontSize(32);
    t->setColor(kGreen);
    // Counts clearly green pixels in a half-open box of the last rendered frame, so render() has
    // to run first. It also checks that no pixel there has red in it, since the text is pure
    // green.
    auto inkIn = [&](int x0, int x1, int y0, int y1) {
        const RendererFrame& f = Renderer::instance().frame();
        int ink = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const core::Color c = f.pixelAtScreen(x, y);
                if (c.g > 0.5f) ++ink;
                EXPECT_LT(c.r, 0.01f);
            }
        return ink;
    };
    render();
    // The rectangle spans y 100 to 200, so ink between 150 and 200 is in its upper half. The
    // threshold of 100 pixels asks for real glyphs without depending on their exact shapes.
    EXPECT_GT(inkIn(100, 300, 150, 200), 100); // upper left
    EXPECT_EQ(inkIn(0, 800, 0, 100), 0);
    EXPECT_EQ(inkIn(0, 800, 200, 600), 0);
    // A plain field with no setter; the next render picks it up.
    t->alignment = Text::Anchor::LowerRight;
    render();
    EXPECT_EQ(inkIn(100, 250, 100, 200), 0);
    EXPECT_GT(inkIn(300, 500, 100, 150), 100);
    t->setText("");
    render();
    EXPECT_EQ(inkIn(0, 800, 0, 600), 0);
}

TEST_F(RendererTest, LongTextWrapsToTheRectangleWidth) {
    Text* t = add<Text>(canvas, "Label", 0, 300, 120, 300);
    t->setText("one two three four five six");
    t->setFontSize(20);
    const float oneLine = t->preferredHeight();
    render();
    // Starts at the top edge, so if no ink is found the comparison below fails instead of passing
    // by accident.
    int lowest = 600;
    const RendererFrame& f = Renderer::instance().frame();
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if (f.pixelAtScreen(x, y).r > 0.5f) {
                lowest = std::min(lowest, y);
                EXPECT_LT(x, 120);
            }
    EXPECT_LT(lowest, 600 - 2 * oneLine); // more than two lines down from the top
    // Truncated to a rectangle one line high, nothing shows below it; overflowing, it all shows.
    t->rectTransform()->setSizeDelta({120, oneLine});
    // Positions refer to the lower edge, so a rectangle oneLine high has to start oneLine below
    // 600 to keep its top at the top of the screen.
    t->rectTransform()->setAnchoredPosition({0, 600 - oneLine});
    render();
    // ASSERT stops at the first stray pixel instead of reporting thousands.
    for (int y = 0; y < 600 - oneLine; ++y)
        for (int x = 0; x < 800; x += 3) ASSERT_LT(Renderer::instance().frame().pixelAtScreen(x, y).r, 0.5f) << x << "," << y;
    t->verticalOverflow = Text::Overflow::Overflow;
    render();
    bool below = false;
    // Both loops end as soon as one lit pixel is found, since a single one proves the overflow.
    for (int y = 0; y < 600 - oneLine && !below; ++y)
        for (int x = 0; x < 120 && !below; ++x) below = Renderer::instance().frame().pixelAtScreen(x, y).r > 0.5f;
    EXPECT_TRUE(below);
}

TEST_F(RendererTest, AMaskClipsWhatLiesBelowIt) {
    Image* frameImg = image(canvas, 100, 100, 100, 100, kRed);
    Mask* mask = frameImg->sceneObject().AddComponent<Mask>();
    // Relative to the mask's corner, the child covers 50 to 350 on screen. x = 90 and x = 210 lie
    // inside it but outside the mask's 100 to 199, so black there means clipped.
    image(&frameImg->sceneObject(), -50, -50, 300, 300, kBlue);
    const RendererFrame& f = render();
    expectColor(f, 150, 150, kBlue);
    expectColor(f, 90, 150, kBlack);
    expectColor(f, 210, 150, kBlack);
    // Hiding the mask's own picture must not stop it from clipping and showing its child.
    mask->setShowMaskGraphic(false);
    image(canvas, 300, 100, 50, 50, kGreen); // a sibling after the mask is not clipped
    const RendererFrame& g = render();
    expectColor(g, 150, 150, kBlue);
    expectColor(g, 320, 120, kGreen);
    // The clipped part takes no touches either.
    EXPECT_EQ(Raycaster::RaycastAll({90, 150}).size(), 0u);
}

TEST_F(RendererTest, TheCutOutShadersLeaveTheirHolesOpen) {
    image(canvas, 0, 0, 800, 600, kRed);
    Image* dim = image(canvas, 0, 0, 800, 600, kBlack);
    auto rectHole = std::make_shared<Material>("UI/RectHole");
    // Canvas-local units: the canvas's pivot, the screen's centre, is the origin.
    rectHole->SetVector("_Center", {100, 0, 0, 0});
    rectHole->SetFloat("_SliderX", 50);
    rectHole->SetFloat("_SliderY", 20);
    dim->setMaterial(rectHole);
    const RendererFrame& f = render();
    expectColor(f, 500, 300, kRed);
    expectColor(f, 545, 315, kRed);
    // 60 pixels right of the hole's centre is past its half width of 50; the next point, 30 above,
    // is past its half height of 20.
    expectColor(f, 560, 300, kBlack);
    expectColor(f, 500, 330, kBlack);
    auto circleHole = std::make_shared<Material>("UI/CircleHole");
    // The centre is at screen (300, 200) and _Slider is the radius in pixels.
    circleHole->SetVector("_Center", {-100, -100, 0, 0});
    circleHole->SetFloat("_Slider", 30);
    dim->setMaterial(circleHole);
    const RendererFrame& g = render();
    expectColor(g, 300, 200, kRed);
    expectColor(g, 320, 220, kRed);   // 28 px from the centre
    expectColor(g, 325, 225, kBlack); // 35 px
    // The first hole's place is covered again: the new material replaces the old one and doesn't
    // add to it.
    expectColor(g, 500, 300, kBlack);
}

TEST_F(RendererTest, CamerasDrawTheirBackgroundTheirWorldAndTheirCanvasesUnderTheOverlays) {
    SceneObject* camObject = SceneObject::New("Main Camera");
    camObject->transform()->setPosition({0, 0, -10});
    Camera* cam = camObject->AddComponent<Camera>();
    cam->setBackgroundColor({0, 0, 0.5f, 1});
    SceneObject* hero = SceneObject::New("Hero");
    SpriteRenderer* sr = hero->AddComponent<SpriteRenderer>();
    sr->setSprite(solid(60, 60, kGreen)->sprite()); // 0.6 units: 36 pixels at 60 pixels a unit
    SceneObject* camCanvas = makeCanvas("World UI");
    // In this mode the canvas is drawn with its camera, above the world and below the overlays.
    camCanvas->GetComponent<Canvas>()->setRenderMode(Canvas::RenderMode::ScreenSpaceCamera);
    camCanvas->GetComponent<Canvas>()->setWorldCamera(cam);
    image(camCanvas, 0, 0, 100, 100, kRed);
    image(canvas, 50, 50, 100, 100, kWhite); // the overlay, made first, still goes on top
    const RendererFrame& f = render();
    expectColor(f, 700, 500, {0, 0, 0.5f, 1});
    expectColor(f, 400, 300, kGreen);
    // The hero's 36 pixels run from 382 to 418, so 417 is green and 420 shows the background.
    expectColor(f, 417, 317, kGreen);
    expectColor(f, 420, 320, {0, 0, 0.5f, 1});
    expectColor(f, 20, 20, kRed);
    // Both canvases have an image here, the camera's up to 100 and the overlay's from 50, so white
    // shows that the overlay wins.
    expectColor(f, 60, 60, kWhite);
}

TEST_F(RendererTest, PresentingHandsTheRenderedFrameToThePlatform) {
    // Stands in for a platform and copies what it needs while present() runs, so it keeps no
    // pointer to the frame's pixels.
    struct Capture : PlatformBackend {
        const char* name() const override { return "capture"; }
        bool hasWindow() const override { return true; }
        void pollEvents(PlatformSink&) override {}
        void present(const PlatformFrame& f) override {
            width = f.width;
            pitch = f.pitch;
            // Rows come from the top, so row 599 is the bottom of the screen; each has 800 pixels
            // of 4 bytes, red first. A missing buffer gives 0, and first stays -1 if present()
            // isn't called, so neither passes for 255.
            first = f.pixels ? f.pixels[(599 * 800 + 10) * 4] : 0;
        }
        int width = 0, pitch = 0, first = -1;
    } platform;
    image(canvas, 0, 0, 20, 20, kRed);
    const long before = Renderer::instance().framesRendered();
    // Renders by itself, so no render() comes before it and the counter rises by exactly one.
    Renderer::instance().presentTo(platform);
    EXPECT_EQ(platform.width, 800);
    EXPECT_EQ(platform.pitch, 3200);
    EXPECT_EQ(platform.first, 255); // the red channel of screen pixel (10, 0)
    EXPECT_EQ(Renderer::instance().framesRendered(), before + 1);
    auto shot = Renderer::instance().frame().toTexture();
    ASSERT_NE(shot, nullptr);
    // The texture counts rows from the bottom, so the same pixel is (10, 0) here and not row 599.
    EXPECT_EQ(shot->getPixel(10, 0), (core::Color{1, 0, 0, 1}));
}

} // namespace

namespace {

TEST_F(RendererTest, PartsDroppedWithoutLifeCycleCallsAreForgottenNotReached) {
    SceneObject* other = makeCanvas("Dropped");
    image(other, 0, 0, 100, 100, kRed);
    SceneObject* cam = SceneObject::New("Main Camera");
    cam->AddComponent<Camera>();
    LifeCycle::discard(*other); // no OnDisable: the lists still name its canvas and image
    LifeCycle::discard(*cam);
    frame(); // the frame's end frees them
    // The dropped image covered this pixel in red and its camera would have cleared it, so black
    // shows that neither was drawn.
    expectColor(render(), 50, 50, kBlack);
    EXPECT_TRUE(Raycaster::RaycastAll({50, 50}).empty());
    EXPECT_EQ(Camera::main(), nullptr);
}

} // namespace

namespace {

TEST_F(RendererTest, RadialFillsCutTheirPieSlices) {
    // A 100x100 image at (100, 100): its centre is (150, 150).
    Image* img = image(canvas, 100, 100, 100, 100, kGreen);
    img->setType(Image::Type::Filled);
    // filled and empty are screen points expected inside and outside the slice. Apart from the
    // method, origin and direction decide which side comes first.
    struct Case {
        Image::FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        core::Vector2 filled, empty;
    };
    // For the corner case the fill turns around (100, 100): (110, 180) lies in a steep direction,
    // within the first 45 degrees from straight up, and (180, 110) in a shallow one, beyond them.
    const Case cases[] = {
        // From the bottom, clockwise: the lower-left quarter first.
        {Image::FillMethod::Radial360, 0, true, 0.25f, {130, 130}, {170, 130}},
        {Image::FillMethod::Radial360, 0, false, 0.25f, {170, 130}, {130, 130}},
        {Image::FillMethod::Radial360, 2, true, 0.5f, {170, 160}, {130, 160}}, // from the top: the right half
        // Around the bottom edge's middle, from the left: the left half of the upper half-disc.
        {Image::FillMethod::Radial180, 0, true, 0.5f, {120, 120}, {180, 120}},
        // Around the bottom-left corner, from straight up: the upper half of the quarter.
        {Image::FillMethod::Radial90, 0, true, 0.5f, {110, 180}, {180, 110}},
    };
    for (const Case& c : cases) {
        // Packs the case into one number for failure messages: the method in the hundreds, the
        // origin in the tens and the direction in the units.
        SCOPED_TRACE(static_cast<int>(c.method) * 100 + c.origin * 10 + c.clockwise);
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->fillClockwise = c.clockwise;
        // Each case sets all four values, so nothing is left from the one before.
        img->setFillAmount(c.amount);
        const RendererFrame& f = render();
        expectColor(f, static_cast<int>(c.filled.x), static_cast<int>(c.filled.y), kGreen);
        expectColor(f, static_cast<int>(c.empty.x), static_cast<int>(c.empty.y), kBlack);
    }
    // The corner method of the last case is still set. A full amount has to reach the far end of
    // its sweep, and zero must leave even the centre empty.
    img->setFillAmount(1);
    expectColor(render(), 199, 100, kGreen);
    img->setFillAmount(0);
    expectColor(render(), 150, 150, kBlack);
}

TEST_F(RendererTest, AGraphicThatIsNotMaskableDrawsPastItsMask) {
    Image* frameImg = image(canvas, 100, 100, 100, 100, kRed);
    frameImg->sceneObject().AddComponent<Mask>();
    Image* free = image(&frameImg->sceneObject(), -50, -50, 300, 300, kBlue);
    free->setMaskable(false);
    // x = 90 is inside the child, which starts at 50, but outside the mask, which starts at 100.
    expectColor(render(), 90, 150, kBlue);
    EXPECT_TRUE(Raycaster::RaycastAll({90, 150}).empty()); // the mask still refuses touches outside itself
}

TEST_F(RendererTest, ShadowsAndOutlinesDrawCopiesUnderTheGraphic) {
    Image* img = image(canvas, 100, 100, 50, 50, kWhite);
    Shadow* shadow = img->sceneObject().AddComponent<Shadow>();
    shadow->effectColor = {1, 0, 0, 1};
    // The copy moves to x 110 to 160 and y 90 to 140, so (155, 95) is in the shadow and clear of
    // the graphic, while (95, 120) is in neither.
    shadow->effectDistance = {10, -10};
    const RendererFrame& f = render();
    expectColor(f, 120, 120, kWhite);  // the graphic itself on top
    expectColor(f, 155, 95, kRed);     // its shadow, moved right and down
    expectColor(f, 95, 120, kBlack);
    // Gone at once and not at the frame's end, so the next render shows the outline without the
    // shadow.
    LifeCycle::DestroyImmediate(shadow);
    Outline* outline = img->sceneObject().AddComponent<Outline>();
    outline->effectColor = {0, 1, 0, 1};
    // Copies reach 3 pixels past each edge, so the outline covers 97 to 152 around the graphic's
    // 100 to 149.
    outline->effectDistance = {3, 3};
    const RendererFrame& g = render();
    expectColor(g, 98, 120, kGreen);
    expectColor(g, 151, 120, kGreen);
    expectColor(g, 120, 152, kGreen);
    expectColor(g, 120, 120, kWhite);
    // A disabled effect stays on the object but adds no copies, so the pixel left of the graphic
    // is empty again.
    outline->setEnabled(false);
    expectColor(render(), 98, 120, kBlack);
}

} // namespace
