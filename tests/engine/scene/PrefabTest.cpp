// Prefabs as JSON object trees: building them through the type registry, instantiating them and live
// objects (deep copies with references remapped), and the errors for bad documents.
#include "../SceneTestSupport.h"

#include "core/Error.h"
#include "engine/asset/Asset.h"
#include "engine/scene/Instantiator.h"
#include "engine/scene/PrefabLoader.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace scenetest {
namespace {

using Lines = std::vector<std::string>;

// Vectors and colours appear in both accepted spellings, as arrays and as keyed objects, so one
// build exercises both. The button's target names Label's Recorder, which the document lists only
// later, under children, so the reference can't be resolved before the children exist.
const char* kButton = R"({
  "name": "Button",
  "components": [
    {"type": "RectTransform", "sizeDelta": [160, 40], "anchoredPosition": {"x": 5, "y": -5}},
    {"type": "Recorder", "tag": "button", "speed": 2.5, "tint": [1, 0, 0, 0.5], "offset": [1, 2, 3],
     "target": {"ref": "Label", "component": "Recorder"}, "items": ["a", 1, true]}
  ],
  "children": [
    {"name": "Label", "active": false,
     "components": [{"type": "Transform", "localPosition": [0, 1, 0], "localEulerAngles": [0, 0, 90]},
                    {"type": "Recorder", "tag": "label", "tint": {"r": 0, "g": 1, "b": 0},
                     "target": {"ref": ""}, "enabled": false}]}
  ]
})";

// Wraps JSON text in an asset the way a loaded bundle entry would be used. The name matters: error
// messages quote it, and the expected texts in the error test spell out the default path, so
// changing the default breaks them.
std::shared_ptr<PrefabAsset> prefab(const char* json, const char* fullName = "assets/ui/button.prefab") {
    auto asset = std::make_shared<PrefabAsset>(json);
    asset->setFullName(fullName);
    return asset;
}

using PrefabTest = EngineFixture;

// Checks one field of each kind against kButton: numbers, vectors, colours, object references and
// a mixed list.
TEST_F(PrefabTest, APrefabBuildsItsTreeAndSetsFieldsByName) {
    auto asset = prefab(kButton);
    SceneObject* button = Instantiator::Instantiate(*asset);
    EXPECT_EQ(button->name(), "Button(Clone)");
    EXPECT_EQ(button->scene(), SceneManager::GetActiveScene());
    // A RectTransform listed among the components becomes the object's transform itself, not a
    // second component beside a plain one.
    auto* rt = dynamic_cast<RectTransform*>(button->transform());
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->sizeDelta(), (core::Vector2{160, 40}));
    EXPECT_EQ(rt->anchoredPosition(), (core::Vector2{5, -5}));

    auto* rec = button->GetComponent<Recorder>();
    // Find reaches Label although it is inactive, unlike the life cycle calls, which skip it.
    Transform* labelTransform = button->transform()->Find("Label");
    ASSERT_NE(labelTransform, nullptr);
    SceneObject* label = &labelTransform->sceneObject();
    auto* labelRec = label->GetComponent<Recorder>();
    EXPECT_EQ(rec->speed, 2.5);
    EXPECT_EQ(rec->tint, (core::Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(rec->offset, (core::Vector3{1, 2, 3}));
    EXPECT_EQ(rec->target.get(), labelRec);
    // JSON has one number type, so the integer 1 in the list arrives as the double 1.0.
    EXPECT_EQ(rec->items, (core::Values{core::Value("a"), core::Value(1.0), core::Value(true)}));
    // Label's tint gives only r, g and b; the missing alpha comes out as 1, opaque.
    EXPECT_EQ(labelRec->tint, (core::Color{0, 1, 0, 1}));
    EXPECT_EQ(labelRec->target.get(), button);
    EXPECT_FALSE(labelRec->enabled());
    EXPECT_FALSE(label->activeSelf());
    EXPECT_NEAR(label->transform()->localEulerAngles().z, 90, 1e-3);
    // Awake ran during Instantiate for the active part only, with every field already set.
    EXPECT_EQ(takeJournal(), (Lines{"button:Awake", "button:OnEnable"}));
}

// Copies a live tree that holds references of both kinds, into itself and out of it, and checks
// where each one points afterwards.
TEST_F(PrefabTest, InstantiateDeepCopiesALiveObjectAndRemapsReferences) {
    // The asset is a temporary that is released at the end of this statement, so everything below
    // also relies on the tree living on without it.
    SceneObject* original = Instantiator::Instantiate(*prefab(kButton));
    SceneObject* outside = SceneObject::New("Outside");
    // One list entry lies outside the tree to be copied and one is the tree's own root; references
    // held inside a list must be remapped like those in plain fields.
    original->GetComponent<Recorder>()->items = {core::Value(outside->shared_from_this()),
                                                  core::Value(original->shared_from_this())};
    SceneObject* holder = SceneObject::New("Holder");
    // Drops the lines the original wrote when it woke, so the check further down sees only the
    // copy's.
    takeJournal();

    SceneObject* copy = Instantiator::Instantiate(*original, holder->transform());
    // The suffix is added to the name the object has now, and the original was itself
    // instantiated, hence two of them.
    EXPECT_EQ(copy->name(), "Button(Clone)(Clone)");
    EXPECT_EQ(copy->transform()->parent(), holder->transform());
    auto* rec = copy->GetComponent<Recorder>();
    SceneObject* label = &copy->transform()->GetChild(0)->sceneObject();
    auto* labelRec = label->GetComponent<Recorder>();
    const auto* orig = original->GetComponent<Recorder>();
    // Fields equal, references inside the tree point at the copies, references outside stay.
    EXPECT_EQ(rec->tag, orig->tag);
    EXPECT_EQ(rec->speed, orig->speed);
    EXPECT_EQ(rec->tint, orig->tint);
    EXPECT_EQ(rec->target.get(), labelRec);
    EXPECT_EQ(labelRec->target.get(), copy);
    ASSERT_EQ(rec->items.size(), 2u);
    EXPECT_EQ(rec->items[0].asObject(), outside);
    EXPECT_EQ(rec->items[1].asObject(), copy);
    EXPECT_FALSE(labelRec->enabled());
    EXPECT_FALSE(label->activeSelf());
    EXPECT_EQ(dynamic_cast<RectTransform*>(copy->transform())->sizeDelta(), (core::Vector2{160, 40}));
    // Label stays inactive in the copy, so only the root's recorder wakes, just as in the first
    // build.
    EXPECT_EQ(takeJournal(), (Lines{"button:Awake", "button:OnEnable"}));

    // Copying a component copies its whole object and hands back the matching component.
    Component* labelCopy = Instantiator::Instantiate(*static_cast<const Component*>(labelRec));
    // Only Label's own tree was copied this time, not the button above it.
    EXPECT_EQ(labelCopy->sceneObject().name(), "Label(Clone)");
    // The button copy was inside the tree in the previous copy, and so was remapped; here it is
    // above Label, outside what is copied, and the reference is kept as it is.
    EXPECT_EQ(static_cast<Recorder*>(labelCopy)->target.get(), copy) << "outside the copied tree";
}

// A copy takes over the inactive state, so Awake is postponed along with OnEnable until
// SetActive(true), and then both run in that order.
TEST_F(PrefabTest, AnInactiveCopyWakesOnlyWhenActivated) {
    SceneObject* original = SceneObject::New("O");
    addRecorder(original, "o");
    original->SetActive(false);
    // Clears what adding the recorder and deactivating the original wrote; otherwise the empty
    // check after the copy would fail.
    takeJournal();
    SceneObject* copy = Instantiator::Instantiate(*original);
    EXPECT_TRUE(journal().empty());
    copy->SetActive(true);
    EXPECT_EQ(takeJournal(), (Lines{"o:Awake", "o:OnEnable"}));
}

// A faulty document and the complete message it must produce; the text is compared whole, not
// searched.
struct BadPrefab {
    const char* json;
    const char* error;
};

// Messages narrow down from the outside in: asset, object path, component, field, cause. The path
// is built from the names on the way down, so a fault in Label under Root reads "Root/Label". A
// part is left out when the fault lies before it, as in the array document, which never gets as
// far as an object.
TEST_F(PrefabTest, ErrorsNameTheAssetTheObjectAndTheCulprit) {
    const BadPrefab cases[] = {
        {R"({"name": "Root", "children": [{"name": "Label", "components": [{"type": "Lable"}]}]})",
         R"(prefab "assets/ui/button.prefab": object "Root/Label": unknown component type "Lable")"},
        {R"({"name": "Root", "components": [{"type": "Recorder", "sped": 1}]})",
         R"(prefab "assets/ui/button.prefab": object "Root": component "Recorder": unknown field "sped")"},
        {R"({"name": "Root", "components": [{"type": "Recorder", "speed": "fast"}]})",
         R"(prefab "assets/ui/button.prefab": object "Root": component "Recorder": field "speed": bad value for 'SceneTest.Recorder.speed' (number expected, got string))"},
        {R"({"name": "Root", "components": [{"type": "Recorder", "target": {"ref": "Nope"}}]})",
         R"(prefab "assets/ui/button.prefab": object "Root": component "Recorder": field "target": reference "Nope" not found)"},
        {R"({"name": "Root", "components": [{"type": "Recorder", "isActiveAndEnabled": true}]})",
         R"(prefab "assets/ui/button.prefab": object "Root": component "Recorder": field "isActiveAndEnabled" is read-only)"},
        {R"({"name": "Root", "components": [{"type": "Scene"}]})",
         R"(prefab "assets/ui/button.prefab": object "Root": "Scene" is not a component type)"},
        {R"({"name": "Root", "childs": []})", R"(prefab "assets/ui/button.prefab": object "Root": unknown key "childs")"},
        {R"({"name": "Root", "components": [{"speed": 1}]})",
         R"(prefab "assets/ui/button.prefab": object "Root": a component needs a "type" string)"},
        {R"([1, 2])", R"(prefab "assets/ui/button.prefab": an object must be a JSON object, got array)"},
    };
    for (const BadPrefab& c : cases) {
        // Taken anew for each case, so a root left behind by one document is reported against that
        // document and not the next.
        const int rootsBefore = SceneManager::GetActiveScene()->rootCount();
        try {
            Instantiator::Instantiate(*prefab(c.json));
            // Reached only when nothing was thrown. ADD_FAILURE records the failure and lets the
            // loop go on to the remaining cases, where FAIL would leave the test.
            ADD_FAILURE() << "no error for " << c.json;
        } catch (const core::Error& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
        // Runs after the try block whichever way it ended: a failed build must not leave its root
        // in the active scene.
        EXPECT_EQ(SceneManager::GetActiveScene()->rootCount(), rootsBefore) << c.json;
    }
    // Text that isn't JSON at all. Making the asset is part of the tested expression, so the error
    // may come from there or from Instantiate; only its type is checked.
    EXPECT_THROW(Instantiator::Instantiate(*prefab("{ not json")), core::Error);
    EXPECT_TRUE(journal().empty()) << "nothing half-built woke";
}

// Looks at the recorder of an aborted build through probed(), which gets an entry when the "probe"
// field is set and whose entry tests false once that recorder is gone.
TEST_F(PrefabTest, AFailedBuildLeavesNoLiveObjectBehind) {
    // The root's recorder is built and has a field set before the child's bad field is found.
    const char* json = R"({"name": "Root", "components": [{"type": "Recorder", "probe": true}],
                           "children": [{"name": "K", "components": [{"type": "Recorder", "nope": 1}]}]})";
    // The list is shared between tests, and the count of one below holds only if it starts empty.
    probed().clear();
    EXPECT_THROW(PrefabLoader::buildTree(json, "prefab \"t\""), core::Error);
    // An ASSERT, since the next line reads entry 0.
    ASSERT_EQ(probed().size(), 1u);
    EXPECT_FALSE(probed()[0]) << "the half-built recorder is missing";
    // The same call with a valid document: the result belongs to no scene and nothing has woken.
    // Putting it into a scene is a separate step, which is why a build that fails halfway never
    // runs Awake.
    auto built = PrefabLoader::buildTree(R"({"name": "Fine", "components": [{"type": "Recorder"}]})", "prefab \"t\"");
    EXPECT_EQ(built->scene(), nullptr);
    EXPECT_FALSE(built->activeInHierarchy()) << "built trees are detached until placed";
    EXPECT_TRUE(journal().empty());
}

} // namespace
} // namespace scenetest
