// Values crossing the bridge in both directions, per kind.
#include <cmath>
#include <cstdint>

#include <lua.hpp>

#include "BridgeClassesTestSupport.h"
#include "BridgeTestSupport.h"
#include "core/Value.h"

using namespace hearth;
using core::Value;
using core::ValueKind;

namespace {

// Fixture for values passing between host and Lua. Tests often call roundTrip only for its side
// effect: the value stays in the global `v`, where a later eval can inspect it from the script's
// side.
class Values : public bt::BridgeFixture {
protected:
    // Pushes a value into the global `v` and reads it back through the Lua stack.
    Value roundTrip(const Value& in) {
        // push leaves the value on the stack and lua_setglobal pops it; lua_getglobal then pushes
        // what a script would see.
        lua.push(in);
        lua_setglobal(lua.handle(), "v");
        lua_getglobal(lua.handle(), "v");
        Value out = lua.read(-1);
        // Removes the slot lua_getglobal added, so the stack ends at the height it started with.
        // It comes after the read, which needs the value still at -1.
        lua_pop(lua.handle(), 1);
        return out;
    }
};

TEST_F(Values, EachKindRoundTripsAsScriptsSeeIt) {
    struct Case {
        Value in;
        ValueKind back;     // kind read back by the host
        const char* luaType; // type(v) in Lua
    };
    // Integers cross as plain numbers while a double holds them exactly. 2^53 still does, but 2^53
    // + 1 would round back to 2^53, so from there they become 64-bit cdata, signed or unsigned.
    // Narrower kinds are not remembered: an int32 -7 comes back as a Double.
    const std::vector<Case> cases = {
        {Value(), ValueKind::Nil, "nil"},
        {Value(true), ValueKind::Bool, "boolean"},
        {Value(std::int32_t(-7)), ValueKind::Double, "number"},
        {Value(std::uint8_t(200)), ValueKind::Double, "number"},
        {Value(1.5f), ValueKind::Double, "number"},
        {Value(std::int64_t(1) << 53), ValueKind::Double, "number"},
        {Value((std::int64_t(1) << 53) + 1), ValueKind::Int64, "cdata"},
        {Value(INT64_MIN + 1), ValueKind::Int64, "cdata"},
        {Value(UINT64_MAX), ValueKind::UInt64, "cdata"},
        {Value("text"), ValueKind::String, "string"},
        {Value::bytes(std::string("a\0b\xff", 4)), ValueKind::String, "string"},
        {Value(core::Vector2{1.5f, -2}), ValueKind::Vector2, "table"},
        {Value(core::Vector3{1, 2, 3.25f}), ValueKind::Vector3, "table"},
        {Value(core::Vector4{1, 2, 3, 4}), ValueKind::Vector4, "table"},
        {Value(core::Quaternion{0, 0.5f, 0, 0.75f}), ValueKind::Quaternion, "table"},
        {Value(core::Color{1, 0.5f, 0.25f, 1}), ValueKind::Color, "table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toString());
        const Value out = roundTrip(c.in);
        EXPECT_EQ(out.kind(), c.back);
        // The kind changes from Bytes to String on the way, so only the contents are compared. The
        // other cases compare whole values, which means equality must hold across number kinds,
        // such as int32 -7 and double -7.
        if (c.in.kind() == ValueKind::Bytes)
            EXPECT_EQ(out.asText(), c.in.asText()); // scripts cannot tell bytes from strings
        else
            EXPECT_EQ(out, c.in);
        // Reads the global `v` that roundTrip has just set for this case.
        EXPECT_EQ(eval("type(v)").asText(), c.luaType);
    }
}

TEST_F(Values, BytesCrossAsExactlyTheirBytes) {
    // The explicit length 5 is needed because the first byte is zero and would otherwise end the
    // literal at once. Lua counts from 1, so v:byte(3) below is the 'z' at C++ index 2.
    const std::string raw("\0\x01z\0\xfe", 5);
    roundTrip(Value::bytes(raw));
    EXPECT_EQ(eval("#v").asNumber(), 5);
    EXPECT_EQ(eval("v:byte(3)").asNumber(), 'z');
    const Value back = eval("Tools.Raw(v)");
    EXPECT_EQ(back.asText(), raw);
}

TEST_F(Values, LargeIntegersStayExactAsCData) {
    roundTrip(Value((std::int64_t(1) << 53) + 1));
    EXPECT_EQ(eval("tostring(v)").asText(), "9007199254740993LL");
    // The addition has to stay in 64-bit integers: 9007199254740993 + 1 gives 9007199254740994,
    // while a double could not hold the starting value.
    EXPECT_EQ(eval("v + 1").asInt64(), (std::int64_t(1) << 53) + 2);
    EXPECT_EQ(eval("18446744073709551615ULL").asUInt64(), UINT64_MAX);
    EXPECT_EQ(eval("-9007199254740993LL").asInt64(), -(std::int64_t(1) << 53) - 1);
    // Other numeric cdata read as numbers.
    EXPECT_EQ(eval("require('ffi').new('int32_t', 12)"), Value(12.0));
}

TEST_F(Values, ArraysBecomeTablesAndTablesComeBackAsHandles) {
    // Host index 0 becomes Lua index 1, so v[2] is "two".
    roundTrip(Value(core::Values{Value(1.0), Value("two"), Value(true)}));
    EXPECT_EQ(eval("#v").asNumber(), 3);
    EXPECT_EQ(eval("v[2]").asText(), "two");
    const Value t = eval("{10, 20, n = 'x'}");
    // ASSERT, since asTable() is dereferenced in the lines that follow.
    ASSERT_TRUE(t.isTable());
    // The key n is outside the sequence, so length() and toArray() see only 10 and 20, while
    // get("n") still reaches it.
    EXPECT_EQ(t.asTable()->length(), 2u);
    EXPECT_EQ(t.asTable()->get(2), Value(20.0));
    EXPECT_EQ(t.asTable()->get("n"), Value("x"));
    EXPECT_EQ(t.asTable()->toArray(), (core::Values{Value(10.0), Value(20.0)}));
    // The same handle pushed again is the same table.
    lua.push(t);
    lua_setglobal(lua.handle(), "again");
    EXPECT_EQ(eval("again.n").asText(), "x");
}

TEST_F(Values, ValueTypesReadFromTheirMetatablesOnly) {
    EXPECT_EQ(eval("Vector3.New(1, 2, 3)"), Value(core::Vector3{1, 2, 3}));
    // Alpha is left out here and comes back as 1.
    EXPECT_EQ(eval("Color.New(1, 0, 0)"), Value(core::Color{1, 0, 0, 1}));
    EXPECT_EQ(eval("Quaternion.identity"), Value(core::Quaternion{0, 0, 0, 1}));
    // The field names match a Vector3, but without its metatable this stays an ordinary table.
    EXPECT_TRUE(eval("{x = 1, y = 2, z = 3}").isTable());
}

TEST_F(Values, ValueTypesBehaveAsGameScriptsExpect) {
    // Each operation builds a new table, so these comparisons hold only if == compares components
    // and not table identity.
    EXPECT_TRUE(eval("Vector3.New(1, 2, 3) + Vector3.one == Vector3.New(2, 3, 4)").asBool());
    EXPECT_TRUE(eval("Vector3.New(1, 2, 3) - Vector3.New(1, 1, 1) == Vector3.New(0, 1, 2)").asBool());
    // The number is tried on both sides, as in 2 * v the operator is found through the right
    // operand.
    EXPECT_TRUE(eval("Vector3.up * 2 == Vector3.New(0, 2, 0) and 2 * Vector3.up == Vector3.New(0, 2, 0)").asBool());
    EXPECT_EQ(eval("tostring(Vector3.New(1, 2.5, 3))").asText(), "(1, 2.5, 3)");
    EXPECT_EQ(eval("tostring(Color.red)").asText(), "RGBA(1, 0, 0, 1)");
    EXPECT_EQ(eval("Vector3.Distance(Vector3.zero, Vector3.New(3, 4, 0))").asNumber(), 5);
    EXPECT_EQ(eval("Vector3.Lerp(Vector3.zero, Vector3.New(2, 4, 6), 0.5)"), Value(core::Vector3{1, 2, 3}));
    EXPECT_EQ(eval("Vector3.New(3, 4, 0).magnitude").asNumber(), 5);
    EXPECT_EQ(eval("Vector2.New(1, 1) + Vector2.right"), Value(core::Vector2{2, 1}));
    // Scaling a color includes its alpha: 1 * 0.5 gives 0.5 in all four components.
    EXPECT_TRUE(eval("Color.white * 0.5 == Color.New(0.5, 0.5, 0.5, 0.5)").asBool());
    // Statics are fresh each time: changing one does not change the next.
    EXPECT_EQ(eval("(function() local z = Vector3.zero; z.x = 9; return Vector3.zero.x end)()").asNumber(), 0);
    // Euler angles and rotation agree with the engine's math.
    const core::Quaternion q = core::Quaternion::euler({10, 90, 30});
    const Value luaQ = eval("Quaternion.Euler(10, 90, 30)");
    // The components are compared within a tolerance, since the script and the engine compute them
    // separately and may round differently.
    EXPECT_NEAR(luaQ.asQuaternion().x, q.x, 1e-5);
    EXPECT_NEAR(luaQ.asQuaternion().y, q.y, 1e-5);
    EXPECT_NEAR(luaQ.asQuaternion().w, q.w, 1e-5);
    // A quarter turn about y takes forward (0, 0, 1) to (1, 0, 0), which also fixes the direction
    // of rotation.
    const Value rotated = eval("Quaternion.Euler(0, 90, 0) * Vector3.forward");
    EXPECT_NEAR(rotated.asVector3().x, 1, 1e-5);
    EXPECT_NEAR(rotated.asVector3().z, 0, 1e-5);
    EXPECT_NEAR(eval("Quaternion.Euler(0, 90, 0).eulerAngles.y").asNumber(), 90, 1e-4);
}

TEST_F(Values, ScriptValuesReachTheHostWithTheirKinds) {
    // The doubled backslash leaves the \0 escape for Lua to decode, so the script text itself
    // holds no zero byte. The string is then five letters, a zero and '!', seven bytes in all.
    const core::Values r = run("return 1.25, 'bytes\\0!', true, nil, function() end, {}, print");
    // The nil in the middle keeps its place, so all seven results arrive and the later indexes do
    // not shift.
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(r[0].kind(), ValueKind::Double);
    EXPECT_EQ(r[1].asText(), std::string("bytes\0!", 7));
    EXPECT_TRUE(r[2].asBool());
    EXPECT_TRUE(r[3].isNil());
    EXPECT_TRUE(r[4].isFunction());
    EXPECT_TRUE(r[5].isTable());
    // print is a C function and r[4] a Lua one; the host sees both as functions.
    EXPECT_TRUE(r[6].isFunction());
    // Values the host has no kind for read as nil rather than failing.
    EXPECT_TRUE(eval("coroutine.create(print)").isNil());
}

} // namespace
