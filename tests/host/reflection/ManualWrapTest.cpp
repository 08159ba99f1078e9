/*
 * Checks how registered C++ classes become usable from Lua through the Cs table, and how a fixed
 * pool of static C functions backs their bindings. Looking up a class name on Cs registers the
 * class on first use and takes one pool slot per binding; calls then pick an overload and convert
 * arguments, where a marker table such as {"int", 3.9} selects an exact host type. Slots and
 * registrations carry over from one test to the next, so order matters: the boot count comes
 * before the first lookup of a class, and the test that uses up the pool comes last.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/ClassBuilder.h"
#include "engine/object/LifeCycle.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "ReflectionTestSupport.h"
#include "host/reflection/StaticFuncs.h"

using namespace hearth;

namespace {

// Reached only through "Cs": overloads, a value probe that reports the host type it received, a static
// method, an instance and a static property.
class ReflectProbe : public core::Object {
public:
    // Kept per instance and raised by Bump, so a second call on the same object shows whether both
    // call styles reach it.
    int count = 0;
};
int probeVersion = 7;

// The two Take overloads differ only in parameter type, so the argument decides which runs. Kind
// names the type that arrived and Echo returns the value, which lets the marker cases check both
// directions. count has a getter and a setter and version just a getter; the slot arithmetic in
// the first test depends on this, so a member added here changes its numbers.
const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<ReflectProbe>(r, "ReflectProbe", "Test")
        .reflectionOnly()
        .constructor<>()
        .method("Take", +[](ReflectProbe&, std::int32_t n) { return "int:" + std::to_string(n); })
        .method("Take", +[](ReflectProbe&, const std::string& s) { return "string:" + s; })
        .method("Kind", +[](ReflectProbe&, const core::Value& v) { return std::string(core::kindName(v.kind())); })
        .method("Echo", +[](ReflectProbe&, const core::Value& v) { return v; })
        .method("Bump", +[](ReflectProbe& p) { return ++p.count; })
        .staticMethod("Twice", +[](double d) { return d * 2; })
        .property("count", +[](ReflectProbe& p) { return p.count; }, +[](ReflectProbe& p, int n) { p.count = n; })
        .staticProperty("version", +[] { return probeVersion; });
});

// Compares whole log lines, so a longer line that merely contains the text is not counted.
int countOf(const std::string& line) {
    return static_cast<int>(std::count(rt::logged().begin(), rt::logged().end(), line));
}

} // namespace

TEST(ManualWrap, BootTakesFiftyEntryPointsAndACsClassTakesItsShare) {
    rt::state();
    // Holds only while no class has been looked up through Cs, since a lookup takes further slots.
    EXPECT_EQ(host::StaticFuncs::inst().index(), 50) << "Cs.__index and the transform and component members";
    // 3 (__call, New, __tostring) + Take, Kind, Echo, Bump, Twice + count (2) + version (1).
    ASSERT_EQ(rt::eval("return Cs.Test_ReflectProbe ~= nil"), core::Value(true));
    // Comes to 61. The two Take overloads share one entry point, so five method names cost five
    // slots.
    EXPECT_EQ(host::StaticFuncs::inst().index(), 50 + 3 + 5 + 3);
    EXPECT_EQ(host::TryCatch::list[50]->name, "__call") << "the first binding after boot gets slot 50";
    EXPECT_EQ(host::TryCatch::list[50]->luaCsFunc.index(), 0u);
    EXPECT_EQ(std::get<lua_CFunction>(host::TryCatch::list[50]->luaCsFunc), host::StaticFuncs::inst().item(50).staticFunc);
}

TEST(ManualWrap, ALookupRegistersOnceAndAMissIsCachedAsNone) {
    rt::state();
    // rawget bypasses __index, so the last comparison proves that the class table was stored in Cs
    // itself, beside the global Cs_Test_ReflectProbe.
    EXPECT_EQ(rt::eval(R"(
        local a = Cs.Test_ReflectProbe
        local b = Cs.Test_ReflectProbe
        return a == b and a == Cs_Test_ReflectProbe and rawget(Cs, "Test_ReflectProbe") == a)"),
              core::Value(true));
    EXPECT_EQ(countOf("register class Test_ReflectProbe"), 1);
    EXPECT_EQ(rt::eval("return tostring(Cs.Test_ReflectProbe)"), core::Value("Test.ReflectProbe"));

    const int before = host::StaticFuncs::inst().index();
    EXPECT_EQ(rt::eval("return Cs.NoSuchClass == nil and rawget(Cs, 'NoSuchClass') == nil"), core::Value(true));
    // The count check has to come before the subscript below, because operator[] would itself
    // create a null entry for a missing key.
    ASSERT_TRUE(host::ManualWrap::map.count("NoSuchClass"));
    EXPECT_EQ(host::ManualWrap::map["NoSuchClass"], nullptr);
    EXPECT_EQ(host::StaticFuncs::inst().index(), before);
    EXPECT_EQ(countOf("register class NoSuchClass"), 0);
}

TEST(ManualWrap, MembersCallThroughTheRegistryAndOverloadsFollowTheArguments) {
    rt::state();
    // p:Bump() goes through the instance and P.Bump(p) through the class table; results of 1 and
    // then 2 show that both act on the same object.
    EXPECT_EQ(rt::eval(R"(
        local P = Cs.Test_ReflectProbe
        local p = P.New(P)
        local q = P()
        assert(p ~= q)
        assert(P.Take(p, 5) == "int:5", P.Take(p, 5))
        assert(P.Take(p, "x") == "string:x")
        assert(p:Bump() == 1 and P.Bump(p) == 2, "instances keep their boot members too")
        assert(P.Twice(4) == 8)
        assert(P.version == 7)
        return P.Kind(p, 1.5) .. "," .. P.Kind(p, "s") .. "," .. P.Kind(p, {x = 1}))"),
              core::Value("number,string,table"));
}

TEST(ManualWrap, MarkersPassExactHostTypes) {
    rt::state();
    struct Case {
        const char* arg;
        const char* kind;
        const char* value; // the value echoed back, as Lua prints it
    };
    // Integer markers drop the fraction toward zero, so -3.9 gives -3 and not -4. The float marker
    // narrows 0.1 to single precision, which shows as 0.10000000149012 once Lua prints it as a
    // double. The last entry needs the ~ raw string delimiter because its text contains a closing
    // parenthesis followed by a quote.
    const Case cases[] = {
        {R"({"int", 3.9})", "int32", "3"},           {R"({"int", -3.9})", "int32", "-3"},
        {R"({"uint", 7})", "uint32", "7"},           {R"({"short", -2})", "int16", "-2"},
        {R"({"ushort", 2})", "uint16", "2"},         {R"({"long", 5.5})", "int64", "5"},
        {R"({"ulong", 5})", "uint64", "5"},          {R"({"byte", 255})", "uint8", "255"},
        {R"({"double", 0.1})", "number", "0.1"},     {R"({"float", 0.1})", "float", "0.10000000149012"},
        {R"({"LuaByteBuffer", "a\0b"})", "bytes", "3"}, {R"({"byteBuffer", "xy"})", "bytes", "2"},
        {R"({"stringArray", {"a", "b"}})", "array", "2"}, {R"({"charBuffer", "abc"})", "array", "3"},
        {R"({"int[]", {1.7, 2}})", "array", "2"},     {R"~({"OnDone()", function() end})~", "function", "function"},
    };
    for (const Case& c : cases) {
        // Strings and tables are shown by length and functions by a fixed word, so "a\0b" must
        // give 3: the embedded zero byte does not end it.
        const std::string code = std::string("local P = Cs.Test_ReflectProbe; local p = P(); local a = ") + c.arg +
                                 "; local v = P.Echo(p, a)\n"
                                 "local shown = type(v) == 'string' and #v or type(v) == 'table' and #v or "
                                 "type(v) == 'function' and 'function' or tostring(v)\n"
                                 "return P.Kind(p, a) .. '=' .. tostring(shown)";
        EXPECT_EQ(rt::eval(code).asText(), std::string(c.kind) + "=" + c.value) << c.arg;
    }
    // The table above compares just the length of the array; this shows that the elements are
    // converted as well, 1.7 becoming 1.
    EXPECT_EQ(rt::eval(R"(local P = Cs.Test_ReflectProbe; local v = P.Echo(P(), {"int[]", {1.7, 2}}); return v[1])"),
              core::Value(1.0));
}

TEST(ManualWrap, BadMarkersAndHostErrorsAreArgumentErrorsOfTheCaller) {
    rt::state();
    struct Case {
        const char* call;
        const char* wanted;
    };
    const Case cases[] = {
        {R"(P.Kind(p, {"nosuch", 1}))", "unknown argument marker 'nosuch'"},
        {R"(P.Kind(p, {1, 2, 3}))", "unknown argument marker '1'"}, // a plain array reads as a marker table
        {R"(P.Kind(p, {"ushort", 70000}))", "out of range"},
        {R"(P.Kind(p, {"int", "x"}))", "marker 'int' needs a number"},
        {R"(P.Kind(p, {"NoSuch[]", {}}))", "no type named 'NoSuch'"},
        {R"~(P.Kind(p, {"Done()", 3}))~", "needs a function"},
        {R"(P.Take(p, true))", "Take"},
        {R"(P.Bump(nil))", "needs a Test.ReflectProbe as self"},
        {R"(P.Bump(Engine.SceneObject.New("x")))", "needs a Test.ReflectProbe as self"},
    };
    for (const Case& c : cases) {
        const std::string err = rt::errorOf(std::string("local P = Cs.Test_ReflectProbe; local p = P(); ") + c.call);
        // The argument number is 1 in all of these cases, even where the faulty marker table is
        // the second argument, as in P.Kind(p, ...).
        EXPECT_NE(err.find("bad argument #1 to"), std::string::npos) << c.call << ": " << err;
        EXPECT_NE(err.find(c.wanted), std::string::npos) << c.call << ": " << err;
    }
    engine::SceneObject* go = engine::SceneObject::New("gone");
    // The global keeps a shared reference, so the C++ transform outlives DestroyImmediate and the
    // call can report the destroyed object instead of reaching freed memory.
    rt::state().push(core::Value(go->transform()->shared_from_this()));
    lua_setglobal(rt::state().handle(), "goneTransform");
    engine::LifeCycle::DestroyImmediate(go);
    const std::string destroyed = rt::errorOf("goneTransform:Hide()");
    EXPECT_NE(destroyed.find("object was destroyed"), std::string::npos) << destroyed;
}

TEST(StaticFuncs, EachEntryPointRunsExactlyTheCallableOfItsSlot) {
    rt::state();
    host::StaticFuncs& funcs = host::StaticFuncs::inst();
    const int first = funcs.index();
    auto a = funcs.GetFunc([](lua_State*) { return 11; });
    auto b = funcs.GetFunc([](lua_State*) { return 22; });
    ASSERT_TRUE(std::holds_alternative<lua_CFunction>(a));
    ASSERT_TRUE(std::holds_alternative<lua_CFunction>(b));
    EXPECT_EQ(std::get<lua_CFunction>(a), funcs.item(first).staticFunc);
    EXPECT_NE(std::get<lua_CFunction>(a), std::get<lua_CFunction>(b));
    // The callables ignore the Lua state, so null will do. Calling b before a shows that the
    // result depends on the slot and not on call order.
    EXPECT_EQ(std::get<lua_CFunction>(b)(nullptr), 22);
    EXPECT_EQ(std::get<lua_CFunction>(a)(nullptr), 11);
    EXPECT_EQ(funcs.RunFunc(first + 1, nullptr), 22);
    // Compares each entry point with the three after it, not with the whole pool: slot 0 is
    // checked against 1, 2 and 3.
    for (int k = 0; k < host::StaticFuncs::kSlots; ++k)
        for (int j = k + 1; j < std::min(k + 4, host::StaticFuncs::kSlots); ++j)
            ASSERT_NE(funcs.item(k).staticFunc, funcs.item(j).staticFunc) << k << " " << j;
}

// Takes every slot that is left: keep it last.
TEST(StaticFuncs, ZExhaustedSlotsFailTheRegistrationThatFoundNone) {
    rt::state();
    host::StaticFuncs& funcs = host::StaticFuncs::inst();
    // Makes sure the probe class is bound while slots remain, because the end of this test still
    // calls it.
    EXPECT_EQ(rt::eval("return Cs.Test_ReflectProbe ~= nil"), core::Value(true));
    const int taken = funcs.index();
    EXPECT_LT(taken, host::StaticFuncs::kSlots);
    // Leave two slots: the next class gets __call and New, and fails at its first method.
    while (funcs.freeSlots() > 2) funcs.GetFunc([](lua_State*) { return 0; });
    const std::string err = rt::errorOf("local c = Cs.Engine_SceneObject");
    EXPECT_NE(err.find("all 300 static entry points are bound"), std::string::npos) << err;
    EXPECT_NE(err.find("Engine.SceneObject."), std::string::npos) << err;
    EXPECT_EQ(funcs.freeSlots(), 0);
    // With the pool empty, GetFunc hands back the callable itself in the variant instead of a C
    // function, and the caller has to check which one it got.
    EXPECT_TRUE(std::holds_alternative<host::StaticFuncs::Callable>(funcs.GetFunc([](lua_State*) { return 0; })));
    // The classes registered before keep working.
    EXPECT_EQ(rt::eval("local P = Cs.Test_ReflectProbe; return P.Take(P(), 2)"), core::Value("int:2"));
    // A failed registration is not remembered as a miss: a second lookup raises the error again
    // instead of giving nil.
    EXPECT_NE(rt::errorOf("local c = Cs.Engine_SceneObject").find("static entry points are bound"), std::string::npos);
}
