/*
 * Tests calling C++ classes by name through the type registry, with arguments and results carried
 * as Value. A lambda handed to a namespace-scope Registration describes Shape, Square and Counter;
 * the tests then look up a ClassInfo in the shared registry and construct objects, call methods
 * and read or write properties through it. Error messages are compared in full, so their wording
 * is part of what is fixed here. The last test covers Value alone: its numeric kinds, equality and
 * conversions.
 */
#include <gtest/gtest.h>

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "core/TypeRegistry.h"

using namespace hearth::core;

namespace {

class Shape : public Object {
public:
    std::string label = "shape";
    virtual double area() const { return 0; }
    std::string describe() const { return label; }
};

class Square : public Shape {
public:
    Square() = default;
    explicit Square(double side) : side(side) {}
    double side = 1;
    double area() const override { return side * side; }
    // Changes side and returns the new value, so later reads of area depend on whether this ran.
    double scale(double f) { return side *= f; }
    // The three overloads ignore their arguments and return a fixed word that tells the tests
    // which one was chosen.
    std::string put(int n) { return "int"; }
    std::string put(const std::string& s) { return "string"; }
    std::string put(int a, int b) { return "two"; }
    // Takes the base class by reference, so a call with a Square shows that a derived object is
    // accepted for it.
    std::string who(Shape& other) { return other.describe(); }
};

// Not registered itself: it is seen as its nearest registered base.
class TinySquare : public Square {};

// Has only static members and no registered constructor; the tests expect hasInstances() to be
// false for it.
struct Counter {
    static int count;
    static int add(int n) { return count += n; }
};
int Counter::count = 0;

// Each Put needs its cast because &Square::put alone is ambiguous; all three share one name and so
// are chosen between at call time. The area property is given a getter only, which makes it
// read-only. The + before the lambda turns it into a plain function pointer whose first parameter
// stands for the object.
const Registration registration([](TypeRegistry& r) {
    ClassBuilder<Shape>(r, "Shape", "Test").field("label", &Shape::label).method("Describe", &Shape::describe);
    ClassBuilder<Square>(r, "Square", "Test")
        .base<Shape>()
        .constructor<>()
        .constructor<double>()
        .field("side", &Square::side)
        .property("area", &Square::area)
        .method("Scale", &Square::scale)
        .method("Put", static_cast<std::string (Square::*)(int)>(&Square::put))
        .method("Put", static_cast<std::string (Square::*)(const std::string&)>(&Square::put))
        .method("Put", static_cast<std::string (Square::*)(int, int)>(&Square::put))
        .method("Who", &Square::who)
        .method("Twice", +[](Square& s, double x) { return 2 * x * s.side; });
    ClassBuilder<Counter>(r, "Counter")
        .staticField("count", &Counter::count)
        .staticMethod("Add", &Counter::add)
        .constant("Limit", 10);
});

// A null self selects the static methods, anything else the instance methods, so one helper serves
// both.
Value call(const ClassInfo& c, const char* name, Object* self, Values args) {
    const MethodGroup* g = self ? c.findMethod(name) : c.findStatic(name);
    EXPECT_NE(g, nullptr) << name;
    return g->call(self, args);
}

} // namespace

TEST(TypeRegistry, FindsClassesByFullAndPlainNameAndDynamicType) {
    auto& r = TypeRegistry::instance();
    const ClassInfo* square = r.find("Test.Square");
    ASSERT_NE(square, nullptr);
    // Both names lead to the same ClassInfo object, so classes can be compared by address.
    EXPECT_EQ(r.find("Square"), square);
    EXPECT_EQ(square->base(), r.find("Test.Shape"));
    EXPECT_TRUE(square->isA(r.find("Shape")));
    EXPECT_FALSE(r.find("Shape")->isA(square));
    auto tiny = std::make_shared<TinySquare>();
    EXPECT_EQ(tiny->hostClass(), square);
}

TEST(TypeRegistry, ConstructsAndCallsThroughBaseClasses) {
    const ClassInfo& c = *TypeRegistry::instance().find("Square");
    Value made = c.construct({Value(3.0)});
    // A plain pointer to the object inside made, which stays in scope as long as sq is used.
    auto* sq = made.as<Square>();
    ASSERT_NE(sq, nullptr);
    EXPECT_EQ(sq->side, 3.0);
    EXPECT_EQ(c.construct({}).as<Square>()->side, 1.0);

    // The steps build on each other: scaling 3 by 2 leaves side at 6, so area reads 36 and Twice
    // gives 2 * 1.5 * 6 = 18.
    EXPECT_EQ(call(c, "Scale", sq, {Value(2.0)}).asNumber(), 6.0);
    EXPECT_EQ(c.findProperty("area")->read(sq).asNumber(), 36.0);
    // Inherited field and method.
    c.findProperty("label")->write(sq, Value("sq"));
    EXPECT_EQ(call(c, "Describe", sq, {}).asText(), "sq");
    EXPECT_EQ(call(c, "Twice", sq, {Value(1.5)}).asNumber(), 18.0);
    EXPECT_EQ(call(c, "Who", sq, {made}).asText(), "sq");
}

TEST(TypeRegistry, ChoosesOverloadsByCountAndKind) {
    const ClassInfo& c = *TypeRegistry::instance().find("Square");
    Square sq;
    auto self = std::make_shared<Square>();
    EXPECT_EQ(call(c, "Put", self.get(), {Value(1.0)}).asText(), "int");
    EXPECT_EQ(call(c, "Put", self.get(), {Value("x")}).asText(), "string");
    // Two arguments leave only the (int, int) overload; with one argument the kind decides between
    // number and string.
    EXPECT_EQ(call(c, "Put", self.get(), {Value(1.0), Value(2.0)}).asText(), "two");
    try {
        call(c, "Put", self.get(), {Value(true)});
        // Reached only if nothing was thrown. FAIL returns from the test instead of throwing, so
        // the catch below does not swallow it.
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "no overload of 'Test.Square.Put' takes (boolean)");
    }
}

TEST(TypeRegistry, WrongArgumentKindNamesTheArgument) {
    const ClassInfo& c = *TypeRegistry::instance().find("Square");
    auto self = std::make_shared<Square>();
    // Scale has a single overload, so the error can point at the argument, where a failed choice
    // among several lists the kinds passed.
    const std::vector<std::pair<Values, std::string>> cases = {
        {{Value("two")}, "bad argument #1 to 'Test.Square.Scale' (number expected, got string)"},
        {{Value()}, "bad argument #1 to 'Test.Square.Scale' (number expected, got nil)"},
    };
    for (const auto& [args, message] : cases) {
        try {
            call(c, "Scale", self.get(), args);
            FAIL() << message;
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
    try {
        call(c, "Who", self.get(), {Value(1.0)});
        FAIL();
    } catch (const Error& e) {
        // For an object parameter the expected type is the registered class name, module included.
        EXPECT_STREQ(e.what(), "bad argument #1 to 'Test.Square.Who' (Test.Shape expected, got number)");
    }
    try {
        c.findProperty("area")->write(self.get(), Value(1.0));
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "'Test.Square.area' is read-only");
    }
}

TEST(TypeRegistry, StaticMembersAndConstants) {
    const ClassInfo& c = *TypeRegistry::instance().find("Counter");
    EXPECT_FALSE(c.hasInstances());
    // The count is static and outlives a test, so it is set to a known value before the sums
    // below.
    Counter::count = 0;
    EXPECT_EQ(call(c, "Add", nullptr, {Value(2.9)}).asInt64(), 2); // truncated toward zero
    c.findStaticProperty("count")->write(nullptr, Value(40.0));
    EXPECT_EQ(Counter::count, 40);
    EXPECT_EQ(c.findStaticProperty("Limit")->read(nullptr).asInt64(), 10);
    EXPECT_THROW(c.findStaticProperty("Limit")->write(nullptr, Value(1)), Error);
}

TEST(Value, KeepsExactNumericKindsAndComparesByValue) {
    EXPECT_EQ(Value(std::int8_t(-3)).kind(), ValueKind::Int8);
    EXPECT_EQ(Value(std::uint64_t(1) << 63).kind(), ValueKind::UInt64);
    // A long has 64 bits on 64-bit Linux, hence Int64.
    EXPECT_EQ(Value(5L).kind(), ValueKind::Int64);
    EXPECT_EQ(Value(2.5f).kind(), ValueKind::Float);
    EXPECT_EQ(Value(3), Value(3.0));
    // Converted to unsigned, -1 would equal UINT64_MAX, so the comparison has to heed the sign.
    EXPECT_NE(Value(std::uint64_t(UINT64_MAX)), Value(-1));
    EXPECT_EQ(Value::bytes("ab").kind(), ValueKind::Bytes);
    EXPECT_EQ(Value::bytes("ab").asText(), "ab");
    EXPECT_FALSE(Value(false).truthy());
    // Zero counts as true, as in Lua.
    EXPECT_TRUE(Value(0).truthy());
    EXPECT_THROW(Value("x").asNumber(), Error);
}
