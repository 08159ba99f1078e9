/*
 * Tests the utility class as scripts reach it: members are looked up by name in the type registry
 * and called with generic values, so registration and value conversion are covered along with the
 * functions. Calls from scripts into the host's Lua side go through a replaceable hook, which one
 * test swaps for a recorder.
 */
#include <gtest/gtest.h>

#include "core/TypeRegistry.h"
#include "host/HostServices.h"
#include "res/util/Util.h"

using namespace hearth;
using hearth::res::Util;

namespace {
const core::ClassInfo& utilClass() {
    const core::ClassInfo* c = core::TypeRegistry::instance().find("Util");
    EXPECT_NE(c, nullptr);
    return *c;
}
// Static methods have no receiver, hence the null target; the group gets the arguments as a script
// would pass them.
core::Value callStatic(const char* name, const core::Values& args) {
    const core::MethodGroup* m = utilClass().findStatic(name);
    EXPECT_NE(m, nullptr) << name;
    return m->call(nullptr, args);
}
} // namespace

TEST(UtilScripts, OperationsAreRegisteredForScripts) {
    const core::ClassInfo& c = utilClass();
    for (const char* name : {"HasFile", "ReadFile", "WriteFile", "ReadBytes", "WriteBytes", "CreateDirectory",
                             "DeleteDirectory", "ClearDirectory", "RemoveFile", "RenameFile", "CopyFolder", "CopyFile",
                             "Md5", "md5", "md5file", "GetHash", "Base64", "FromBase64", "FromBase64String", "Int",
                             "Long", "Float", "Random", "RandomF", "RandomString", "SetRandSeed", "GetRandSeed", "Rand",
                             "RandF", "GetRandomSequence", "GetTime", "DateTimeCompare", "GetIP", "GetLocalIp",
                             "CallMethod", "GetDictionary"})
        EXPECT_NE(c.findStatic(name), nullptr) << name;
    // Host-only members stay out of the script surface.
    EXPECT_EQ(c.findStatic("Curl_rand"), nullptr);
    // These two are properties for scripts although they are plain functions in C++.
    EXPECT_NE(c.findStaticProperty("NetAvailable"), nullptr);
    EXPECT_NE(c.findStaticProperty("IsWifi"), nullptr);
    EXPECT_EQ(c.findStaticProperty("NetAvailable")->set, nullptr); // read-only
}

TEST(UtilScripts, ScriptCallsConvertTheirValues) {
    // Scripts pass doubles: the seeded generator takes them as unsigned words.
    callStatic("SetRandSeed", {0.0});
    // Seed 0 makes the first draw 809041920, which 6 divides evenly, so the result is the lower
    // bound 1.
    EXPECT_EQ(callStatic("Rand", {1.0, 7.0}), core::Value(1));
    EXPECT_EQ(callStatic("GetRandSeed", {}), core::Value(12345u)); // the state, not the value drawn
    EXPECT_EQ(callStatic("Int", {core::Value(2.5)}), core::Value(2));
    EXPECT_EQ(callStatic("Int", {core::Value("12")}), core::Value(12));
    const core::Value seq = callStatic("GetRandomSequence", {3.0, 3.0});
    ASSERT_TRUE(seq.isArray());
    EXPECT_EQ(seq.asArray().size(), 3u);
    // A file that cannot be read comes back as nil, not as an error.
    EXPECT_TRUE(callStatic("ReadBytes", {"/nonexistent/file"}).isNil());

    const core::Property* userId = utilClass().findStaticProperty("userId");
    ASSERT_NE(userId, nullptr);
    // The write goes straight to the C++ static, which is why it is cleared at the end of the
    // test.
    userId->write(nullptr, core::Value("u-77"));
    EXPECT_EQ(Util::userId, "u-77");
    Util::userId.clear();
}

TEST(UtilScripts, CallMethodGoesThroughTheScriptHost) {
    // Before boot there is no script host: nothing comes back.
    EXPECT_FALSE(Util::CallMethod("Game", "Start", {}).has_value());
    // The registered form turns the empty optional into nil.
    EXPECT_TRUE(callStatic("CallMethod", {"Game", "Start", 1.0}).isNil());

    std::string calledName;
    core::Values calledArgs;
    // The hook is shared by the whole process and the replacement refers to local variables, so
    // the saved one must be put back before this test returns.
    auto saved = host::HostServices::callFunction;
    host::HostServices::callFunction = [&](const std::string& name, const core::Values& args) -> std::optional<core::Values> {
        calledName = name;
        calledArgs = args;
        return core::Values{core::Value("ok"), core::Value(3)};
    };
    const core::Value result = callStatic("CallMethod", {"Shop", "Buy", 7.0, "gold"});
    host::HostServices::callFunction = saved;

    // Module and function name are joined with a dot into the one name the hook receives.
    EXPECT_EQ(calledName, "Shop.Buy");
    ASSERT_EQ(calledArgs.size(), 2u); // the arguments after module and name are gathered
    EXPECT_EQ(calledArgs[0], core::Value(7.0));
    EXPECT_EQ(calledArgs[1], core::Value("gold"));
    // The results of the called function arrive together as one array, in order.
    ASSERT_TRUE(result.isArray());
    EXPECT_EQ(result.asArray()[0], core::Value("ok"));
    EXPECT_EQ(result.asArray()[1], core::Value(3));
}

TEST(UtilScripts, GetDictionaryHoldsOnePair) {
    const auto map = Util::GetDictionary("lang", "th");
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.at("lang"), "th");

    // Scripts get an object with dictionary methods, not a plain table, so the entries are reached
    // through get_Item and set_Item.
    const core::Value dict = callStatic("GetDictionary", {"lang", "th"});
    ASSERT_TRUE(dict.isObject());
    const core::ClassInfo* c = dict.asObject()->hostClass();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->findMethod("get_Item")->call(dict.asObject(), {"lang"}), core::Value("th"));
    // A missing key reads as nil and raises nothing.
    EXPECT_TRUE(c->findMethod("get_Item")->call(dict.asObject(), {"other"}).isNil());
    c->findMethod("set_Item")->call(dict.asObject(), {"other", "x"});
    // The pair from the start and the one just set.
    EXPECT_EQ(c->findProperty("Count")->read(dict.asObject()), core::Value(2));
}
