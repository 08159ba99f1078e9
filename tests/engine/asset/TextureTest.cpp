// The user interface's assets: textures decoded from and encoded to PNG and JPEG, sprites cut by a
// sidecar, materials from .mat documents, fonts, and widgets naming assets of the open bundles.
#include <gtest/gtest.h>

#include "BundleTestSupport.h"
#include "core/Error.h"
#include "engine/asset/AssetTypes.h"
#include "engine/asset/Font.h"
#include "engine/asset/Material.h"
#include "engine/asset/Sprite.h"
#include "engine/asset/Texture2D.h"
#include "engine/asset/ValueConversions.h"
#include "engine/ui/Image.h"

using namespace hearth;
using namespace hearth::engine;

namespace {

// Cells with an odd x + y are opaque red, the others half-transparent blue, so neighbours differ
// in both colour and alpha.
std::shared_ptr<Texture> checker(int w, int h) {
    auto t = std::make_shared<Texture2D>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t->setPixel(x, y, (x + y) % 2 ? core::Color{1, 0, 0, 1} : core::Color{0, 0, 1, 0.5f});
    return t;
}

TEST(TextureTest, APngRoundTripKeepsEveryPixel) {
    // Unequal sides make a swap of width and height show.
    auto t = checker(5, 3);
    const std::string png = t->encodePng();
    // A PNG starts with a non-ASCII byte, so the letters begin at index 1.
    EXPECT_EQ(png.substr(1, 3), "PNG");
    auto back = Texture::decode(png);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width(), 5);
    EXPECT_EQ(back->height(), 3);
    EXPECT_EQ(back->pixels(), t->pixels());
    EXPECT_EQ(back->getPixel(1, 0), (core::Color{1, 0, 0, 1})); // (x, y) from the bottom left
    // Reading outside the 5 by 3 picture gives transparent black instead of failing.
    EXPECT_EQ(back->getPixel(9, 9), (core::Color{0, 0, 0, 0}));
}

TEST(TextureTest, AJpegDecodesToTheSameSizeAndNearlyTheSameColours) {
    // One flat colour keeps JPEG's losses small, as there are no edges to blur. The 0.03 allowed
    // below is about 7 steps out of 255.
    auto t = std::make_shared<Texture2D>(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) t->setPixel(x, y, {0.2f, 0.6f, 0.4f, 1});
    const std::string jpg = t->encodeJpg(95);
    // JPEG data starts with the byte 0xff. Where char is signed it would compare as -1, hence the
    // cast.
    EXPECT_EQ(static_cast<unsigned char>(jpg[0]), 0xff);
    auto back = Texture::decode(jpg);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width(), 16);
    EXPECT_NEAR(back->getPixel(8, 8).g, 0.6f, 0.03f);
}

TEST(TextureTest, BytesThatAreNoPictureGiveNoTextureAndSayWhy) {
    std::string why;
    EXPECT_EQ(Texture::decode("not a picture", &why), nullptr);
    EXPECT_FALSE(why.empty());
    // The reason is optional: without a place to put it, decoding still just returns null.
    EXPECT_EQ(Texture::decode(""), nullptr);
    EXPECT_THROW(Texture2D(0, 4), core::Error);
}

TEST(TextureTest, SpritesCheckTheirRectAgainstTheTexture) {
    auto t = checker(10, 10);
    // The rect is in pixels and 50 is pixels per unit. On a 10 by 10 texture, {2, 0, 8, 5} becomes
    // uv {0.2, 0, 0.8, 0.5}, and its world size is 8 / 50 = 0.16 by 5 / 50 = 0.1. It ends at 2 + 8
    // = 10, exactly on the edge, which is allowed.
    auto s = Sprite::Create(t, {2, 0, 8, 5}, {0.5f, 0.5f}, 50, {1, 1, 1, 1});
    EXPECT_EQ(s->uvRect(), (core::Rect{0.2f, 0, 0.8f, 0.5f}));
    EXPECT_EQ(s->worldSize(), (core::Vector2{0.16f, 0.1f}));
    // Here 5 + 6 = 11 passes the width of 10 by one pixel, which is enough to be refused.
    EXPECT_THROW(Sprite::Create(t, {5, 5, 6, 1}, {0.5f, 0.5f}), core::Error);
    EXPECT_THROW(Sprite::Create(nullptr, {0, 0, 1, 1}, {0.5f, 0.5f}), core::Error);
    EXPECT_EQ(t->sprite(), t->sprite()); // one shared whole-picture sprite
}

TEST(TextureTest, MaterialsReadTheirShaderAndParameters) {
    auto m = Material::parse(R"({"shader": "UI/RectHole", "properties": {"_SliderX": 100, "_Center": [1, 2, 0, 0],
                                 "_Color": [0, 0, 0]}})", "guide.mat");
    EXPECT_EQ(m->shader(), Material::Shader::RectHole);
    EXPECT_EQ(m->GetFloat("_SliderX"), 100.0f);
    EXPECT_EQ(m->GetVector("_Center"), (core::Vector4{1, 2, 0, 0}));
    // The document gives three components, so alpha is filled in as 1.
    EXPECT_EQ(m->color(), (core::Color{0, 0, 0, 1}));
    EXPECT_FALSE(m->HasProperty("_SliderY"));
    // A copy has its own parameters: setting one there must leave the original at 100.
    Material copy(m);
    copy.SetFloat("_SliderX", 5);
    EXPECT_EQ(m->GetFloat("_SliderX"), 100.0f);
    // An unknown shader name is not an error and falls back to Default.
    EXPECT_EQ(Material("Custom/Thing").shader(), Material::Shader::Default);
    // In turn: a document that is no object, a shader that is no string, a parameter that is text,
    // an unknown key, and JSON that breaks off. Each must throw an error naming the file, so that
    // a bad asset can be found.
    for (const char* bad : {"[]", R"({"shader": 3})", R"({"properties": {"_A": "x"}})", R"({"colour": 1})", "{"}) {
        SCOPED_TRACE(bad);
        try {
            Material::parse(bad, "bad.mat");
            ADD_FAILURE() << "accepted";
        } catch (const core::Error& e) {
            EXPECT_NE(std::string(e.what()).find("bad.mat"), std::string::npos);
        }
    }
}

TEST(TextureTest, TheDefaultFontOpensAtAnySize) {
    auto f = Font::defaultFont();
    ASSERT_NE(f, nullptr);
    EXPECT_NE(f->at(12), nullptr);
    // Asking twice for one size returns the same pointer, so the opened font is kept and not
    // opened again.
    EXPECT_EQ(f->at(12), f->at(12));
    // Bad bytes pass the constructor; the failure appears when a size is asked for, as null. Log
    // output to stderr is off just for that call and must be turned on again for later tests.
    Font broken("not a font");
    core::Log::setStderr(false);
    EXPECT_EQ(broken.at(12), nullptr);
    core::Log::setStderr(true);
    EXPECT_FALSE(broken.usable());
}

class BundledAssetsTest : public hearth::engine::testing::BundleFilesTest {};

TEST_F(BundledAssetsTest, PicturesLoadAsTexturesWithTheirSidecarAndWidgetsFindThemByName) {
    auto pic = checker(8, 4);
    // The sidecar and the picture share the stem "panel"; its border and pixelsPerUnit come back
    // through the sprite below.
    hearth::engine::testing::writeBundle(dir / "ui.bundle", {{"assets/ui/panel.png", pic->encodePng()},
                                    {"assets/ui/panel.sprite.json", R"({"rect": [0, 0, 8, 4], "border": [2, 1, 2, 1], "pixelsPerUnit": 50})"},
                                    {"assets/ui/dim.mat", R"({"shader": "UI/CircleHole", "properties": {"_Slider": 30}})"},
                                    {"assets/ui/broken.png", "garbage"}});
    auto bundle = Bundle::open((dir / "ui.bundle").string());
    ASSERT_NE(bundle, nullptr);
    auto tex = std::dynamic_pointer_cast<Texture>(bundle->loadAsset("panel"));
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->name(), "panel");
    // No bundle is passed in: the lookup searches the open ones, and takes a full entry path here
    // as well as a bare name such as "dim" below.
    std::shared_ptr<Sprite> s = spriteFromValue(core::Value("assets/ui/panel.png"), "Image.sprite");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->border(), (core::Vector4{2, 1, 2, 1}));
    EXPECT_EQ(s->pixelsPerUnit(), 50.0f);
    EXPECT_EQ(materialFromValue(core::Value("dim"), "Graphic.material")->GetFloat("_Slider"), 30.0f);
    // A picture that does not decode still loads, as its bytes, and is no sprite.
    auto broken = std::dynamic_pointer_cast<TextAsset>(bundle->loadAsset("broken"));
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->bytes(), "garbage");
    EXPECT_THROW(spriteFromValue(core::Value("broken"), "Image.sprite"), core::Error);
    try {
        spriteFromValue(core::Value("nothing"), "Image.sprite");
        ADD_FAILURE() << "found a sprite that is not there";
    } catch (const core::Error& e) {
        // The whole message is compared, so its wording is fixed: first the member being set, then
        // the name that was not found.
        EXPECT_EQ(std::string(e.what()), "Image.sprite: no sprite asset named \"nothing\" in the open bundles");
    }
    // A value of the wrong type is an error, but an empty one means no sprite and gives null.
    EXPECT_THROW(spriteFromValue(core::Value(3.0), "Image.sprite"), core::Error);
    EXPECT_EQ(spriteFromValue(core::Value(), "Image.sprite"), nullptr);
}

} // namespace
