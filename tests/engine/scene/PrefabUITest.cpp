// User interfaces from prefabs: widgets and their references built by name, and copies that answer touches
// on their own.
#include <gtest/gtest.h>

#include "../UITestSupport.h"
#include "engine/asset/Font.h"
#include "engine/scene/Instantiator.h"
#include "engine/scene/PrefabLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using namespace uitest;

namespace {

// The OK button is anchored by its bottom left corner at (100, 100) and measures 200 by 60, so it
// covers x 100 to 300 and y 100 to 160; the taps in the test depend on this. Its label stretches
// over the whole button.
const char* kDialog = R"({"name": "Dialog", "components": [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 3}],
  "children": [
    {"name": "OK", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "sizeDelta": [200, 60], "anchoredPosition": [100, 100]},
        {"type": "Image", "color": [0.2, 0.6, 0.2, 1], "raycastTarget": true},
        {"type": "Button", "targetGraphic": {"ref": "OK", "component": "Image"}, "fadeDuration": 0}],
     "children": [
        {"name": "Label", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "Text", "text": "OK", "font": "default", "fontSize": 24, "alignment": 4, "raycastTarget": false}]}]}]})";

class PrefabUITest : public UIFixture {};

// Goes from JSON to a touch: builds the dialog, copies it live, then taps each button and counts
// the clicks separately.
TEST_F(PrefabUITest, ADialogBuildsFromItsPrefabAndItsCopyAnswersOnItsOwn) {
    // Placing a built tree by hand keeps its name; the "(Clone)" suffix comes only with
    // Instantiate, as the copy's name shows.
    SceneObject* dialog = Instantiator::place(PrefabLoader::buildTree(kDialog, "prefab dialog"), nullptr);
    Button* ok = dialog->transform()->Find("OK")->GetComponent<Button>();
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->targetGraphic(), ok->GetComponent<Image>());
    Text* label = dialog->transform()->Find("OK/Label")->GetComponent<Text>();
    EXPECT_EQ(label->font(), Font::defaultFont());
    // The prefab gives the alignment as the number 4, which is converted to this enum value.
    EXPECT_EQ(label->alignment, Text::Anchor::MiddleCenter);
    EXPECT_FALSE(label->raycastTarget());

    SceneObject* copy = Instantiator::Instantiate(*dialog);
    EXPECT_EQ(copy->name(), "Dialog(Clone)");
    Button* copyOk = copy->transform()->Find("OK")->GetComponent<Button>();
    EXPECT_EQ(copyOk->targetGraphic(), copyOk->GetComponent<Image>()); // the reference points inside the copy
    EXPECT_EQ(copy->transform()->Find("OK/Label")->GetComponent<Text>()->text(), "OK");
    // Moves the copy 300 to the right, to x 400 to 600, so the two buttons no longer overlap and a
    // tap can hit only one.
    static_cast<RectTransform*>(copyOk->transform())->setAnchoredPosition({400, 100});

    // One list per button: a copy that shared its click event with the original would put two
    // entries in a list.
    std::vector<core::Values> a, b;
    ok->clickEvent()->AddListener(recorder(a));
    copyOk->clickEvent()->AddListener(recorder(b));
    tap(150, 120); // the label lies over the button but takes no touches
    tap(450, 120);
    EXPECT_EQ(a.size(), 1u);
    EXPECT_EQ(b.size(), 1u);
}

// Asset names are resolved while the tree is built, so a wrong one fails there and not when the
// image is first drawn.
TEST_F(PrefabUITest, AWidgetFieldNamingAMissingAssetFailsTheBuildAndSaysWhere) {
    try {
        PrefabLoader::buildTree(R"({"name": "Icon", "components": [{"type": "Image", "sprite": "ui/missing"}]})", "prefab icon");
        FAIL() << "built";
    } catch (const std::exception& e) {
        const std::string what = e.what();
        // The message must carry both the label handed to buildTree and the cause; searching for
        // the parts leaves the wording between them free.
        EXPECT_NE(what.find("prefab icon"), std::string::npos) << what;
        EXPECT_NE(what.find("no sprite asset named \"ui/missing\""), std::string::npos) << what;
    }
}

} // namespace
