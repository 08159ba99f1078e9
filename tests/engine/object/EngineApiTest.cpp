// The script-facing engine classes, reached the way scripts reach them: through the type registry.
#include "../SceneTestSupport.h"

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "engine/object/Time.h"
#include "engine/platform/Input.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace scenetest {
namespace {

using core::Value;
using core::Values;

// Throws with the missing name, so a class that was never registered fails the test with a
// readable message and not through a null pointer.
const core::ClassInfo& cls(const char* name) {
    const core::ClassInfo* c = core::TypeRegistry::instance().find(name);
    if (!c) throw std::runtime_error(std::string("not registered: ") + name);
    return *c;
}

// Static methods have no object to work on, so the group is called with null in its place.
Value callStatic(const char* klass, const char* name, Values args = {}) {
    const core::MethodGroup* g = cls(klass).findStatic(name);
    if (!g) throw std::runtime_error(std::string("no static ") + name);
    return g->call(nullptr, args);
}

// The method is looked up in the class of the object itself, so one helper serves scene objects,
// transforms and components alike. The value must hold a live object: asObject() gives null once
// the object is destroyed, and that is not checked here.
Value call(const Value& self, const char* name, Values args = {}) {
    core::Object* o = self.asObject();
    const core::MethodGroup* g = o->hostClass()->findMethod(name);
    if (!g) throw std::runtime_error(std::string("no method ") + name);
    return g->call(o, args);
}

// The property has to exist, as the result of the lookup is used unchecked; the same holds for set
// and staticGet.
Value get(const Value& self, const char* name) {
    core::Object* o = self.asObject();
    return o->hostClass()->findProperty(name)->read(o);
}

void set(const Value& self, const char* name, const Value& v) {
    core::Object* o = self.asObject();
    o->hostClass()->findProperty(name)->write(o, v);
}

Value staticGet(const char* klass, const char* name) { return cls(klass).findStaticProperty(name)->read(nullptr); }

using EngineApiTest = EngineFixture;

TEST_F(EngineApiTest, ScriptsBuildAndWalkObjects) {
    Value root = callStatic("Engine.SceneObject", "New", {Value("Root")});
    Value child = callStatic("Engine.SceneObject", "New", {Value("Child")});
    // The value wraps the real scene object, so the C++ accessor and the script property must
    // agree on the name.
    EXPECT_EQ(root.as<SceneObject>()->name(), "Root");
    EXPECT_EQ(get(root, "name"), Value("Root"));
    call(get(child, "transform"), "SetParent", {get(root, "transform"), Value(false)});
    Value rootTransform = get(root, "transform");
    EXPECT_EQ(get(rootTransform, "childCount"), Value(1));
    EXPECT_EQ(get(call(rootTransform, "GetChild", {Value(0.0)}), "sceneObject").asObject(), child.asObject());
    EXPECT_EQ(call(rootTransform, "Find", {Value("Child")}).asObject(), get(child, "transform").asObject());
    // A path with a slash walks from a root down to its child.
    EXPECT_EQ(callStatic("Engine.SceneObject", "Find", {Value("Root/Child")}).asObject(), child.asObject());

    Value rec = call(child, "AddComponent", {Value("Recorder")});
    // The child is active, so Awake and OnEnable have both run by the time AddComponent returns,
    // without waiting for a frame.
    EXPECT_EQ(journal(), (std::vector<std::string>{"R:Awake", "R:OnEnable"}));
    EXPECT_EQ(call(root, "GetComponentInChildren", {Value("Recorder")}).asObject(), rec.asObject());
    EXPECT_EQ(call(rec, "GetComponent", {Value("Engine.Transform")}).asObject(), get(child, "transform").asObject());
    EXPECT_EQ(get(rec, "name"), Value("Child"));
    // Asking for an unknown component type gives nil, whereas adding one is an error, as checked
    // further down.
    EXPECT_TRUE(call(child, "GetComponent", {Value("Nothing")}).isNil());
    set(rec, "enabled", Value(false));
    EXPECT_EQ(get(rec, "enabled"), Value(false));

    set(get(child, "transform"), "localPosition", Value(core::Vector3{1, 2, 3}));
    // The parent was left at the origin, so the local and the world position are the same.
    EXPECT_EQ(get(get(child, "transform"), "position"), Value(core::Vector3{1, 2, 3}));
    call(child, "SetActive", {Value(false)});
    EXPECT_EQ(get(child, "activeInHierarchy"), Value(false));

    // The whole message is compared, because a script author relies on it to spot a misspelt type
    // name.
    try {
        call(child, "AddComponent", {Value("Lable")});
        ADD_FAILURE() << "no error";
    } catch (const core::Error& e) {
        EXPECT_STREQ(e.what(), "AddComponent: unknown component type \"Lable\"");
    }
    // A name that is registered but is no component is refused too.
    EXPECT_THROW(call(child, "AddComponent", {Value("Engine.Time")}), core::Error);

    callStatic("Engine.Object", "Destroy", {root});
    // Destroy only marks the object: scripts can go on using it until the frame ends.
    EXPECT_FALSE(root.isNilOrMissing());
    tick();
    // The script's value outlives the object. After the frame it reads as missing, the child has
    // gone with its parent, and asObject() gives null.
    EXPECT_TRUE(root.isNilOrMissing());
    EXPECT_TRUE(child.isNilOrMissing());
    EXPECT_EQ(root.asObject(), nullptr);
}

TEST_F(EngineApiTest, InstantiateKeepAndScenesFromScripts) {
    Value original = callStatic("Engine.SceneObject", "New", {Value("Orig")});
    call(original, "AddComponent", {Value("Recorder")});
    Value holder = callStatic("Engine.SceneObject", "New", {Value("Holder")});
    // The second argument becomes the parent of the copy.
    Value copy = callStatic("Engine.Object", "Instantiate", {original, get(holder, "transform")});
    EXPECT_EQ(get(copy, "name"), Value("Orig(Clone)"));
    EXPECT_EQ(get(get(copy, "transform"), "parent").asObject(), get(holder, "transform").asObject());
    // A nil original is an error and does not quietly give nil back.
    EXPECT_THROW(callStatic("Engine.Object", "Instantiate", {Value()}), core::Error);

    callStatic("Engine.Object", "KeepAcrossScenes", {holder});
    EXPECT_EQ(holder.as<SceneObject>()->scene(), SceneManager::keptScene());
    Value scene = callStatic("Engine.SceneManager", "GetActiveScene");
    EXPECT_EQ(get(scene, "name"), Value("Untitled"));
    EXPECT_EQ(get(scene, "isLoaded"), Value(true));
    // Three objects exist but only one is a root here: Orig stayed, Holder moved to the kept
    // scene, and the copy went along as Holder's child.
    EXPECT_EQ(call(scene, "GetRootObjects").asArray().size(), 1u);
    // The kept scene is not counted.
    EXPECT_EQ(staticGet("Engine.SceneManager", "sceneCount"), Value(1));
}

TEST_F(EngineApiTest, TimeInputAndRectanglesFromScripts) {
    tick(0.5);
    EXPECT_EQ(staticGet("Engine.Time", "frameCount").asNumber(), 1);
    EXPECT_EQ(staticGet("Engine.Time", "unscaledDeltaTime").asNumber(), 0.5);
    const core::Property* scale = cls("Engine.Time").findStaticProperty("timeScale");
    scale->write(nullptr, Value(0.25));
    // The script property writes the same variable that the C++ side reads, not a copy of it.
    EXPECT_EQ(Time::timeScale, 0.25);
    EXPECT_THROW(scale->write(nullptr, Value(-1.0)), core::Error);
    // Time may stand still but not run backwards, and a fixed step must be longer than zero.
    EXPECT_THROW(cls("Engine.Time").findStaticProperty("fixedDeltaTime")->write(nullptr, Value(0.0)), core::Error);

    Input::pressKey(Input::kEscape);
    Input::touchDown(0, {10, 20});
    // No frame has passed since the press, so the key counts both as newly pressed and as held.
    EXPECT_EQ(callStatic("Engine.Input", "GetKeyDown", {Value(27.0)}), Value(true));
    EXPECT_EQ(callStatic("Engine.Input", "GetKey", {Value(27.0)}), Value(true));
    EXPECT_EQ(staticGet("Engine.Input", "touchCount"), Value(1));
    Value touch = callStatic("Engine.Input", "GetTouch", {Value(0.0)});
    EXPECT_EQ(get(touch, "position"), Value(core::Vector2{10, 20}));
    EXPECT_EQ(get(touch, "phase"), staticGet("Engine.TouchPhase", "Began"));
    // With one touch down the only valid index is 0; a higher one throws.
    EXPECT_THROW(callStatic("Engine.Input", "GetTouch", {Value(1.0)}), core::Error);

    Value o = callStatic("Engine.SceneObject", "New", {Value("R")});
    Value rt = call(o, "AddComponent", {Value("RectTransform")});
    set(rt, "sizeDelta", Value(core::Vector2{40, 20}));
    Value rect = get(rt, "rect");
    EXPECT_EQ(get(rect, "width"), Value(40.0f));
    // The rectangle is measured from its pivot, which is in the middle by default: a width of 40
    // runs from -20 to 20.
    EXPECT_EQ(get(rect, "xMin"), Value(-20.0f));
    EXPECT_EQ(call(rt, "GetWorldCorners").asArray().size(), 4u);

    auto op = std::make_shared<AsyncOperation>();
    Value opValue(op);
    EXPECT_EQ(get(opValue, "isDone"), Value(false));
    // Completed from C++ while the script's value already exists; the value sees the change
    // because both share one operation.
    op->complete();
    EXPECT_EQ(get(opValue, "progress"), Value(1.0f));
}

} // namespace
} // namespace scenetest
