// Registered classes from Lua: calls, overloads, fields, properties, constants, inheritance and errors.
#include <lua.hpp>

#include "BridgeClassesTestSupport.h"
#include "BridgeTestSupport.h"

using namespace hearth;
using core::Value;

namespace {

using Classes = bt::BridgeFixture;

TEST_F(Classes, InstanceMethodsWithColonStaticsWithDot) {
    EXPECT_EQ(eval("BT.Point.New(2, 3):Add(10, 100)").asNumber(), 320);
    EXPECT_EQ(eval("BT.Point(2, 3):Add(1, 1)").asNumber(), 5); // calling the class constructs
    EXPECT_EQ(eval("Tools.Sum(2, 5)").asNumber(), 7);
    EXPECT_EQ(eval("Tools:Sum(2, 5)").asNumber(), 7); // ':' on a class table passes it first: skipped
    EXPECT_EQ(eval("Tools.Echo('hi')").asText(), "hi");
    EXPECT_NE(errorOf("BT.Point.New().Add(1, 2)").find("bad self for 'BT.Point.Add'"), std::string::npos);
    // A member function taken from one object and called on another of a different class is refused.
    EXPECT_NE(errorOf("local f = BT.Point.New().Add; f(BT.Circle.Unit(), 1, 2)").find("BT.Point expected, got BT.Circle"),
              std::string::npos);
}

TEST_F(Classes, AClassWithAnIndexerIsIndexedLikeAMapByKeysThatNameNoMember) {
    run("bag = BT.Bag.New(); bag.colour = 'red'; bag[2] = 'two'; bag['with space'] = 7");
    const char* const holds[] = {
        "bag.colour == 'red'",
        "bag['colour'] == 'red'",
        "bag[2] == 'two' and bag['2'] == 'two'",
        "bag['with space'] == 7",
        "bag.missing == nil",
        "bag.Size == 3", // a member wins over an item of the same name
        "bag:get_Item('colour') == 'red'",
    };
    for (const char* code : holds) EXPECT_TRUE(eval(code).truthy()) << code;
    // Without an indexer an unknown name is still an error.
    EXPECT_NE(errorOf("return BT.Point.New().colour").find("has no member 'colour'"), std::string::npos);
    EXPECT_NE(errorOf("BT.Point.New()[1] = 2").find("has no member '1'"), std::string::npos);
}

TEST_F(Classes, OverloadsAreChosenByCountAndType) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"p:Put(1)", "int"}, {"p:Put('s')", "string"}, {"p:Put(1, 2)", "two"}, {"p:Put(true)", "bool"}};
    run("p = BT.Point.New()");
    for (const auto& [call, expected] : cases) EXPECT_EQ(eval(call).asText(), expected) << call;
    EXPECT_NE(errorOf("p:Put({})").find("no overload of 'BT.Point.Put' takes (table)"), std::string::npos);
    EXPECT_NE(errorOf("p:Add('x', 1)").find("bad argument #1 to 'BT.Point.Add' (number expected, got string)"),
              std::string::npos);
}

// Members whose parameters and result are all numbers take a shortcut past the values; it must behave as
// the value path does.
TEST_F(Classes, AllNumberMembersConvertAndFailLikeEveryOther) {
    run("p = BT.Point.New(1, 1)");
    const std::vector<std::pair<std::string, Value>> cases = {
        {"Tools.Sum(2.9, 3.9)", Value(5.0)},     // integer parameters truncate toward zero
        {"Tools.Sum(-2.5, 0)", Value(-2.0)},
        {"Tools.Sum(1, 2, 3)", Value(3.0)},      // extra arguments are ignored
        {"Tools:Sum(1, 2)", Value(3.0)},         // ':' on the class table
        {"Tools.Sum('2', 3)", Value(5.0)},       // a numeric string counts, as for Lua's own libraries
        {"p:Move(2, 3)", Value()},               // nothing returned reads as nil
        {"p.x + p.y", Value(7.0)},
        {"Tools.Positive(4)", Value(4.0)},
    };
    for (const auto& [code, expected] : cases) EXPECT_EQ(eval(code), expected) << code;
    EXPECT_NE(errorOf("Tools.Sum(1)").find("bad argument #2 to 'Tools.Sum' (number expected, got nil)"), std::string::npos);
    EXPECT_NE(errorOf("Tools.Sum(1, 'x')").find("bad argument #2 to 'Tools.Sum' (number expected, got string)"),
              std::string::npos);
    EXPECT_EQ(eval("select(2, pcall(Tools.Positive, -3))").asText(), "negative: -3");
    EXPECT_NE(errorOf("BT.Point.New().Move(1, 2)").find("bad self for 'BT.Point.Move'"), std::string::npos);
}

TEST_F(Classes, FieldsPropertiesAndConstants) {
    run("p = BT.Point.New(3, 4); p.x = 6; p.label = 'moved'");
    const auto* p = eval("p").as<bt::Point>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->x, 6);
    EXPECT_EQ(p->label, "moved");
    EXPECT_EQ(eval("p.length").asNumber(), std::sqrt(36.0 + 16.0));
    EXPECT_NE(errorOf("p.length = 1").find("'BT.Point.length' is read-only"), std::string::npos);
    EXPECT_NE(errorOf("p.x = 'far'").find("bad value for 'BT.Point.x'"), std::string::npos);

    bt::Tools::hasLog = true;
    run("Tools.hasLog = false");
    EXPECT_FALSE(bt::Tools::hasLog);
    EXPECT_FALSE(eval("Tools.hasLog").asBool());
    EXPECT_EQ(eval("Tools.Limit").asNumber(), 10);
    EXPECT_NE(errorOf("Tools.Limit = 11").find("'Tools.Limit' is read-only"), std::string::npos);
    bt::Tools::calls = 0;
    run("Tools.Count(); Tools.Count()");
    EXPECT_EQ(eval("Tools.calls").asNumber(), 2); // a static property reads the current value each time

    EXPECT_EQ(eval("BT.Mode.On").asNumber(), 1);
    EXPECT_EQ(eval("BT.Mode.Auto").asNumber(), 2);
    EXPECT_NE(errorOf("BT.Mode.On = 5").find("'BT.Mode.On' is read-only"), std::string::npos);
}

TEST_F(Classes, BaseClassMembersReachThroughDerivedOnes) {
    run("c = BT.Circle.New(2); c.label = 'round'");
    EXPECT_EQ(eval("c:Describe()").asText(), "shape round");
    EXPECT_EQ(eval("c.area").asNumber(), 12);
    EXPECT_EQ(eval("c.radius").asNumber(), 2);
    EXPECT_EQ(eval("BT.Circle.Unit().radius").asNumber(), 1);
    EXPECT_EQ(eval("tostring(BT.Circle)").asText(), "BT.Circle");
}

TEST_F(Classes, UnknownMembersNameTheClass) {
    run("p = BT.Point.New()");
    EXPECT_NE(errorOf("return p.nope").find("'BT.Point' has no member 'nope'"), std::string::npos);
    EXPECT_NE(errorOf("p.nope = 1").find("'BT.Point' has no member 'nope'"), std::string::npos);
    EXPECT_NE(errorOf("return Tools.Nope()").find("'Tools' has no member 'Nope'"), std::string::npos);
    EXPECT_NE(errorOf("p.Add = 1").find("cannot assign to method 'BT.Point.Add'"), std::string::npos);
    // Scripts may extend a class table with their own functions.
    run("function Tools.Twice(n) return Tools.Sum(n, n) end");
    EXPECT_EQ(eval("Tools.Twice(4)").asNumber(), 8);
}

TEST_F(Classes, HostErrorsBecomeLuaErrorsScriptsCanCatch) {
    run("p = BT.Point.New()");
    const core::Values r = run("return pcall(function() p:Fail() end)");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_FALSE(r[0].asBool());
    EXPECT_EQ(r[1].asText(), "test:1: point failed on purpose");
    EXPECT_EQ(eval("select(2, pcall(Tools.Throw, 'custom'))").asText(), "custom");
    // Uncaught, it reaches the host as core::Error with the script's traceback.
    const std::string e = errorOf("local function deep() p:Fail() end\ndeep()");
    EXPECT_NE(e.find("test:1: point failed on purpose"), std::string::npos) << e;
    EXPECT_NE(e.find("stack traceback:"), std::string::npos) << e;
    EXPECT_NE(e.find("in function 'deep'"), std::string::npos) << e;
}

TEST_F(Classes, ValuesCrossInBothDirectionsThroughMembers) {
    const Value v = eval("Tools.Same(Vector3.New(1, 2, 3))");
    EXPECT_EQ(v, Value(core::Vector3{1, 2, 3}));
    EXPECT_EQ(eval("getmetatable(Tools.Same(Vector3.New(1, 2, 3))) == Vector3").asBool(), true);
    EXPECT_EQ(eval("Tools.Same(nil)").isNil(), true);
    EXPECT_EQ(eval("Tools.Same(9007199254740993LL)").asInt64(), (std::int64_t(1) << 53) + 1);
}

TEST(ClassLookup, ClassesNotExposedAtBootAreReachedOnDemand) {
    bridge::LuaState lua;
    lua_State* L = lua.handle();
    EXPECT_TRUE(lua.doString("return BT == nil and Tools == nil")[0].asBool());
    // The binding pass exposes a chosen class; the rest of its module resolves when indexed.
    bridge::exposeClass(L, *core::TypeRegistry::instance().find("BT.Shape"));
    EXPECT_EQ(lua.doString("return BT.Circle.New(3).radius")[0].asNumber(), 3);
    EXPECT_TRUE(lua.doString("return rawget(BT, 'Circle') ~= nil")[0].asBool());
    EXPECT_TRUE(lua.doString("return BT.NoSuchClass == nil")[0].asBool());
    // ClassType reaches any registered class by full or plain name.
    EXPECT_EQ(lua.doString("return ClassType('Tools').Sum(1, 2)")[0].asNumber(), 3);
    EXPECT_TRUE(lua.doString("return ClassType('Tools') == Tools")[0].asBool());
    EXPECT_TRUE(lua.doString("return ClassType('BT.Point') == BT.Point and ClassType('Nope') == nil")[0].asBool());
    EXPECT_EQ(lua_gettop(L), 0);
}

} // namespace

TEST_F(Classes, SeveralResultsReachScriptsAsSeparateValues) {
    const hearth::core::Values r = run("local a, b = Tools.Split('key:value') return a, b, select('#', Tools.Split('x:y'))");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].asText(), "key");
    EXPECT_EQ(r[1].asText(), "value");
    EXPECT_EQ(r[2].asNumber(), 2);
}
