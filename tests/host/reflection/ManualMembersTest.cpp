/*
 * Runs Lua snippets against the members that transforms and components offer to scripts, then
 * checks the effect on the C++ scene objects. A test builds its objects in C++, publishes some
 * components as Lua globals, and runs code through rt::eval, or through rt::errorOf when it
 * expects a failure. The cases cover visibility and child paths, text and layout, scale, material
 * and colour, and images loaded by name. Engine state is reset after each test, while the script
 * state comes from a shared accessor, so each test sets the globals it uses.
 */
#include <gtest/gtest.h>

#include "ReflectionTestSupport.h"
#include "engine/asset/Material.h"
#include "engine/object/Engine.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/asset/Sprite.h"
#include "engine/asset/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/world/ParticleSystem.h"
#include "engine/world/TextMesh.h"

using namespace hearth;

namespace {

class ManualMembers : public ::testing::Test {
protected:
    void SetUp() override { rt::state(); }
    void TearDown() override { engine::Engine::instance().reset(); }

    // Makes `name` under `parent` and returns it; the root is also the script global "root".
    engine::SceneObject* make(const std::string& name, engine::SceneObject* parent = nullptr) {
        engine::SceneObject* o = engine::SceneObject::New(name);
        if (parent != nullptr) o->transform()->SetParent(parent->transform(), false);
        return o;
    }
    // Publishes a component under a Lua name; lua_setglobal pops the value that push put on the
    // stack. make() sets no global itself, so a test calls this for what its scripts refer to.
    void global(const std::string& name, engine::Component* c) {
        rt::state().push(core::Value(c->shared_from_this()));
        lua_setglobal(rt::state().handle(), name.c_str());
    }
};

} // namespace

TEST_F(ManualMembers, ChildPathsFollowEachMembersParameterCount) {
    engine::SceneObject* root = make("Root");
    engine::SceneObject* panel = make("Panel", root);
    engine::SceneObject* button = make("Button", panel);
    global("root", root->transform());

    // Hide takes no parameter besides self, so a lone string can be read as a child path.
    rt::eval("root:Hide('Panel/Button')");
    EXPECT_FALSE(button->activeSelf()) << "Hide with a path as its only argument hides that child";
    EXPECT_TRUE(root->activeSelf());
    // IsActive has one parameter of its own, so a path is recognised only when another argument
    // follows it. Here 0 fills the parameter and the hidden button answers false; without it the
    // string itself is the parameter and the active root answers true.
    EXPECT_EQ(rt::eval("return root:IsActive('Panel/Button', 0)"), core::Value(false));
    EXPECT_EQ(rt::eval("return root:IsActive('Panel/Button')"), core::Value(true))
        << "one argument after self is the parameter, not a path: the root itself";
    rt::eval("root:SetActive('Panel', false)");
    EXPECT_FALSE(panel->activeSelf());
    // Panel must be switched on again first: the check below is on activeInHierarchy, which also
    // needs the button's ancestors to be active.
    rt::eval("root:SetActive('Panel', true); root:Show('Panel/Button')");
    EXPECT_TRUE(button->activeInHierarchy());
    rt::eval("root:Hide()");
    EXPECT_FALSE(root->activeSelf());
    const std::string err = rt::errorOf("root:Hide('Panel/Nothing')");
    EXPECT_NE(err.find("no child 'Panel/Nothing'"), std::string::npos) << err;
    // The Lua library's argument-1 error; for a call made with ':' it reads "calling 'Hide' on bad self".
    EXPECT_NE(err.find("calling 'Hide' on bad self"), std::string::npos) << err;
}

TEST_F(ManualMembers, ComponentsAndDerivedTransformsReachTheMembers) {
    engine::SceneObject* root = make("Root");
    auto* text = root->AddComponent<engine::Text>();
    // From here on the object's transform is a RectTransform, so the transform is fetched after
    // this line for the script global, and the cast further down relies on it.
    root->AddComponent<engine::RectTransform>();
    global("label", text);
    global("rt", root->transform());
    // The global is the Text component, but hiding it deactivates the object that carries it.
    rt::eval("label:Hide()");
    EXPECT_FALSE(root->activeSelf());
    EXPECT_EQ(rt::eval("return label.activeSelf"), core::Value(false));
    rt::eval("label:Show()");
    EXPECT_EQ(rt::eval("return label.activeInHierarchy"), core::Value(true));

    rt::eval("rt.text = 'hello'");
    EXPECT_EQ(text->text(), "hello");
    EXPECT_EQ(rt::eval("return rt.text"), core::Value("hello"));
    EXPECT_EQ(rt::eval("return rt:SetText('bye')"), core::Value(""));
    EXPECT_EQ(text->text(), "bye");

    // x and y each change one coordinate of the local position and leave z at 0, while width and
    // height end up in sizeDelta.
    rt::eval("rt.x = 4; rt.y = 5; rt.width = 30; rt.height = 40");
    EXPECT_EQ(root->transform()->localPosition(), (core::Vector3{4, 5, 0}));
    EXPECT_EQ(static_cast<engine::RectTransform*>(root->transform())->sizeDelta(), (core::Vector2{30, 40}));
    EXPECT_EQ(rt::eval("return rt.rect.width"), core::Value(30.0));
    EXPECT_EQ(rt::eval("return rt.text_id"), core::Value(0.0));
    // SubGet gives nil for a component the object lacks. This has to come before the next
    // statement, which adds an Image.
    EXPECT_EQ(rt::eval("return rt:SubGet('Text') == label and rt:SubGet('Image') == nil"), core::Value(true));
    // Adding the same type twice must return the component that is already there. The nil test is
    // needed because two failed calls would also compare equal.
    EXPECT_EQ(rt::eval("local i = rt:AddComponent('Image'); return i == rt:AddComponent('Image') and i ~= nil"),
              core::Value(true));

    const std::string err = rt::errorOf("label.callback = function() end");
    EXPECT_NE(err.find("has no LuaCallback"), std::string::npos) << err;
}

TEST_F(ManualMembers, ScaleSetsParticleSystemsBelowOnlyWhenItChanges) {
    engine::SceneObject* root = make("Root");
    engine::SceneObject* sparks = make("Sparks", root);
    sparks->AddComponent<engine::ParticleSystem>();
    // The root starts at 2 in x and y, so assigning 2 is no change, and the 5, 5, 5 on the
    // particle object shows whether anything was pushed down to it.
    root->transform()->setLocalScale({2, 2, 1});
    sparks->transform()->setLocalScale({5, 5, 5});
    global("root", root->transform());
    rt::eval("root.scale = 2");
    EXPECT_EQ(sparks->transform()->localScale(), (core::Vector3{5, 5, 5})) << "no change, particles untouched";
    // A real change sets x and y to 3, keeps z at 1, and gives the particle object below the same
    // vector, overwriting its 5, 5, 5 instead of multiplying it.
    rt::eval("root.scale = 3");
    EXPECT_EQ(root->transform()->localScale(), (core::Vector3{3, 3, 1}));
    EXPECT_EQ(sparks->transform()->localScale(), (core::Vector3{3, 3, 1}));
    EXPECT_EQ(rt::eval("return root.scale"), core::Value(3.0));
}

// A control's own object carries the graphic: the component members reach it from the control.
TEST_F(ManualMembers, MaterialAndColourActOnTheObjectsGraphic) {
    engine::SceneObject* root = make("Root");
    auto* image = root->AddComponent<engine::Image>();
    auto* button = root->AddComponent<engine::Button>();
    // The image starts with a material so that reading it through the button gives something other
    // than nil.
    image->setMaterial(std::make_shared<engine::Material>());
    global("button", button);
    ASSERT_EQ(rt::eval("return button.material ~= nil"), core::Value(true));
    // Assigning nil clears the material, whereas a name that matches none is an error.
    rt::eval("button.material = nil");
    EXPECT_EQ(image->material(), nullptr);
    const std::string err = rt::errorOf("button.material = 'NoSuchMaterial'");
    EXPECT_NE(err.find("no material named 'NoSuchMaterial'"), std::string::npos) << err;
    rt::eval("button.color = Color.New(1, 0, 0, 1)");
    EXPECT_EQ(image->color(), (core::Color{1, 0, 0, 1}));
    EXPECT_EQ(rt::eval("return button.color.g"), core::Value(0.0));
}

TEST_F(ManualMembers, ImagesComeFromTheImageBundleAsWholeTextureSprites) {
    auto texture = std::make_shared<engine::Texture>(40, 20);
    std::vector<std::string> asked;
    // The loader is static and shared beyond this test, and its replacement captures locals by
    // reference, so the original is kept here and put back at the end.
    const auto saved = host::HostServices::loadAsset;
    // Records each request as bundle/name and knows a single image, "bg"; other names return null,
    // which drives the failure cases below.
    host::HostServices::loadAsset = [&](const std::string& bundle, const std::string& name) -> std::shared_ptr<engine::Asset> {
        asked.push_back(bundle + "/" + name);
        return name == "bg" ? texture : nullptr;
    };
    engine::SceneObject* root = make("Root");
    auto* image = root->AddComponent<engine::Image>();
    engine::SceneObject* photo = make("Photo", root);
    auto* raw = photo->AddComponent<engine::RawImage>();
    // A texture is set beforehand so that the null check after the failed load proves it was
    // cleared.
    raw->setTexture(texture);
    global("root", root->transform());

    rt::eval("root:SetImage('bg')");
    ASSERT_NE(image->sprite(), nullptr);
    EXPECT_EQ(image->sprite()->rect(), (core::Rect{0, 0, 40, 20}));
    EXPECT_EQ(image->sprite()->pivot(), (core::Vector2{0.5f, 0.5f}));
    // The name comes first, then four integers that become the border in the same order: 1, 2, 3,
    // 4. A part that is not an integer is an error.
    rt::eval("root:SetImage9Patch('bg|1|2|3|4')");
    EXPECT_EQ(image->sprite()->border(), (core::Vector4{1, 2, 3, 4}));
    EXPECT_EQ(image->sprite()->pixelsPerUnit(), 100);
    EXPECT_NE(rt::errorOf("root:SetImage('missing')").find("no image named 'missing'"), std::string::npos);
    EXPECT_NE(rt::errorOf("root:SetImage9Patch('bg|1|x|3|4')").find("not integers"), std::string::npos);
    // With two arguments the first is the child path and the second the image name. Unlike
    // SetImage, a missing name raises no error here.
    rt::eval("root:SetRawImage('Photo', 'missing')");
    EXPECT_EQ(raw->texture(), nullptr) << "a name that loads nothing clears the texture";
    EXPECT_EQ(asked.front(), "image/bg");
    host::HostServices::loadAsset = saved;
}
