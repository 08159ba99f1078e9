// What scripts get of the asset bundle service: the global class `ResourceManager` with exactly its
// operations, called the way the bridge calls them (arrays of values; Lua tables arrive as arrays).
#include "ResourceManagerTestSupport.h"

#include <set>

#include "core/Error.h"
#include "core/TypeRegistry.h"
#include "engine/scene/SceneManager.h"

namespace restest {
namespace {

// Reaches the service by class and method name through the type registry, with arguments packed as
// values, so argument checks and conversions are tested along with the operations.
class ResourceBindingTest : public ResourceManagerTest {
protected:
    static const core::ClassInfo& cls() {
        const core::ClassInfo* c = core::TypeRegistry::instance().find("ResourceManager");
        // Throws because a fatal test assertion can only be used in a function returning void; the
        // exception still fails the test, with a readable message.
        if (!c) throw core::Error("ResourceManager is not registered");
        return *c;
    }
    static core::Value call(const std::string& name, const core::Values& args) {
        const core::MethodGroup* m = cls().findStatic(name);
        if (!m) throw core::Error("no static " + name);
        // The null first argument stands where an instance would go, as these are static methods.
        return m->call(nullptr, args);
    }
    // Packs the names into one array value, the form in which a script's table arrives, so the
    // whole list counts as a single argument.
    static core::Value names(std::initializer_list<const char*> list) {
        core::Values v;
        for (const char* n : list) v.emplace_back(n);
        return core::Value(std::move(v));
    }
};

// Compares the complete set of names, so an operation added to or dropped from the binding fails
// here until the list below is changed with it.
TEST_F(ResourceBindingTest, ScriptsGetExactlyTheOperations) {
    const core::ClassInfo& c = cls();
    EXPECT_EQ(c.module(), "");
    EXPECT_FALSE(c.hasInstances());
    std::set<std::string> statics;
    for (const auto& [name, group] : c.statics()) statics.insert(name);
    // Not the typed loader (LoadAsset takes two names only) and not the routine factories.
    EXPECT_EQ(statics, (std::set<std::string>{"LoadBundle", "GetDependencies", "LoadAsset", "LoadAssets",
                                              "LoadBundlesAsync", "LoadAssetsAsync", "LoadSceneAsync",
                                              "LoadSceneAdditiveAsync", "UnloadBundle", "UnloadAsset"}));
    EXPECT_EQ(c.findStatic("LoadAsset")->overloads.size(), 1u);
    EXPECT_EQ(c.findStatic("LoadAsset")->overloads[0]->params.size(), 2u);
    EXPECT_TRUE(c.properties().empty() && c.staticProperties().empty());
}

// Runs the operations in one sequence over a shared cache, so the order matters: the later steps
// rely on title being loaded already, and the unloads have to come last.
TEST_F(ResourceBindingTest, CallsFromScriptsLoadAndCallBack) {
    manifest({{"ui", {"common"}}, {"common", {}}});
    texts("ui", {"title"});
    texts("common", {"font"});

    core::Value deps = call("GetDependencies", {core::Value("ui")});
    ASSERT_TRUE(deps.isArray());
    ASSERT_EQ(deps.asArray().size(), 1u);
    EXPECT_EQ(deps.asArray()[0].asText(), "common");

    core::Value bundle = call("LoadBundle", {core::Value("ui")});
    EXPECT_NE(bundle.as<engine::Bundle>(), nullptr);
    core::Value title = call("LoadAsset", {core::Value("ui"), core::Value("title")});
    ASSERT_NE(title.as<engine::TextAsset>(), nullptr);
    EXPECT_EQ(title.as<engine::TextAsset>()->text(), "ui:title");

    Recorded sync, async;
    call("LoadAssets", {core::Value("ui"), names({"title", "none"}), core::Value(sync.fn)});
    // The synchronous form calls back before it returns, so no frame needs to run before this
    // check.
    ASSERT_EQ(sync.calls.size(), 1u);
    EXPECT_EQ(sync.list()[0].as<engine::Asset>(), title.as<engine::Asset>());
    // The upper-case name works only because the asset routine lower-cases the bundle name and so
    // reaches the entry stored by LoadAsset above.
    call("LoadAssetsAsync", {core::Value("UI"), names({"title"}), core::Value(async.fn)});
    ASSERT_EQ(async.calls.size(), 1u); // key "ui/title" is cached: called back at once
    call("LoadBundlesAsync", {names({"common"})});               // the callback may be left out
    call("LoadAssets", {core::Value("ui"), names({"title"}), core::Value()}); // or nil

    call("UnloadAsset", {title});
    ASSERT_FALSE(title.isNilOrMissing()); // its data went, the asset stays
    EXPECT_EQ(title.as<engine::TextAsset>()->text(), "ui:title");
    call("UnloadBundle", {core::Value("ui")});
    // The script's value turns missing when its bundle is closed, although the variable was never
    // touched.
    EXPECT_TRUE(bundle.isNilOrMissing());
    // Dependencies are read from the manifest, which stays loaded, so they can still be asked for
    // after the bundle is gone.
    EXPECT_EQ(call("GetDependencies", {core::Value("ui")}).asArray().size(), 1u);
}

TEST_F(ResourceBindingTest, SceneLoadsTakeTheirFourArgumentsAndSetActiveMayBeLeftOut) {
    manifest({{"scenes", {}}});
    packaged("scenes", {{"assets/scenes/menu.scene", R"({"name": "menu", "objects": []})"}});
    Recorded done;
    // The empty third value leaves setActive out while holding its place, so the callback stays
    // the fourth argument.
    call("LoadSceneAsync", {core::Value("menu"), core::Value("scenes"), core::Value(), core::Value(done.fn)});
    ticksUntil([&] { return !done.calls.empty(); });
    ASSERT_EQ(done.calls.size(), 1u);
    call("LoadSceneAdditiveAsync", {core::Value("menu"), core::Value("scenes")});
    // With no callback to wait for, the number of open scenes is the sign that the load is done.
    ticksUntil([] { return engine::SceneManager::sceneCount() == 2; });
    EXPECT_EQ(engine::SceneManager::sceneCount(), 2);
}

// Positions in the message count from 1. LoadAsset with only "ui" lacks its second argument and so
// reports #2, while LoadBundle given the number 3.0 reports #1, since a number is not accepted as
// a name.
TEST_F(ResourceBindingTest, BadArgumentsRaiseNamingTheArgument) {
    struct Case {
        const char* op;
        core::Values args;
        const char* message;
    };
    const Case cases[] = {
        {"LoadAsset", {core::Value("ui")}, "bad argument #2"},
        {"LoadBundle", {core::Value(3.0)}, "bad argument #1"},
        {"LoadAssets", {core::Value("ui"), core::Value("title")}, "bad argument #2"},
        {"LoadBundlesAsync", {names({"ui"}), core::Value("not a function")}, "bad argument #2"},
        {"UnloadAsset", {core::Value("title")}, "bad argument #1"},
    };
    for (const Case& c : cases) {
        // Adds the operation's name to any failure in this round, as all cases share the same
        // lines.
        SCOPED_TRACE(c.op);
        try {
            call(c.op, c.args);
            // Reached only when the call raised nothing; it records a failure without throwing, so
            // the handler below does not run for it.
            ADD_FAILURE() << "no error";
        } catch (const core::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // An object that is not an asset is refused by the operation itself.
    EXPECT_THROW(call("UnloadAsset", {core::Value(hostObject->shared_from_this())}), core::Error);
}

} // namespace
} // namespace restest
