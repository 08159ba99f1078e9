/*
 * Registers a set of small C++ classes with the type registry, so the bridge tests have something
 * of each kind to reach from Lua: fields, properties, overloads, a base class, static members,
 * constants, an indexer pair and an enum. The registration is a static object, so it is set up
 * before main and no test has to call it.
 */
#include "BridgeClassesTestSupport.h"

#include <cmath>

#include "core/ClassBuilder.h"

namespace bt {

using hearth::core::ClassBuilder;
using hearth::core::TypeRegistry;

// These counters are shared by the whole process and carry over from one test to the next.
int Point::alive = 0;
double Point::length() const { return std::sqrt(x * x + y * y); }
bool Tools::hasLog = true;
int Tools::calls = 0;

static const hearth::core::Registration registration([](TypeRegistry& r) {
    // Put is registered four times under one name, and each cast picks one overload, since the
    // bare member pointer would be ambiguous.
    ClassBuilder<Point>(r, "Point", "BT")
        .constructor<>()
        .constructor<double, double>()
        .field("x", &Point::x)
        .field("y", &Point::y)
        .field("label", &Point::label)
        .property("length", &Point::length)
        .method("Add", &Point::Add)
        .method("Put", static_cast<std::string (Point::*)(int)>(&Point::Put))
        .method("Put", static_cast<std::string (Point::*)(const std::string&)>(&Point::Put))
        .method("Put", static_cast<std::string (Point::*)(int, int)>(&Point::Put))
        .method("Put", static_cast<std::string (Point::*)(bool)>(&Point::Put))
        .method("Fail", &Point::Fail)
        .method("Twin", &Point::Twin)
        .method("Move", &Point::Move);
    // No constructor is registered for this class, nor for Shape below.
    ClassBuilder<Thing>(r, "Thing", "BT").field("name", &Thing::name).method("Hello", &Thing::Hello);
    ClassBuilder<Shape>(r, "Shape", "BT").field("label", &Shape::label).method("Describe", &Shape::Describe);
    // Naming Shape as the base links the two entries, so Circle lists only what it adds.
    ClassBuilder<Circle>(r, "Circle", "BT")
        .base<Shape>()
        .constructor<double>()
        .field("radius", &Circle::radius)
        .property("area", &Circle::area)
        .staticMethod("Unit", &Circle::Unit);
    ClassBuilder<Tools>(r, "Tools")
        .staticField("hasLog", &Tools::hasLog)
        .staticProperty("calls", +[] { return Tools::calls; })
        .staticMethod("Sum", &Tools::Sum)
        .staticMethod("Echo", &Tools::Echo)
        .staticMethod("Raw", &Tools::Raw)
        .staticMethod("Same", &Tools::Same)
        .staticMethod("Count", &Tools::Count)
        .staticMethod("Throw", &Tools::Throw)
        .staticMethod("Positive", &Tools::Positive)
        .staticMethod("Split", +[](const std::string& s) {
            // The text is cut at the first colon: "a:b:c" gives "a" and "b:c".
            const auto at = s.find(':');
            using namespace hearth::core;
            // Both parts go back in one Results object, the form for a call that returns more than
            // one value.
            return Results{std::make_shared<Values>(Values{Value(s.substr(0, at)), Value(s.substr(at + 1))})};
        })
        .constant("Limit", 10);
    ClassBuilder<Bag>(r, "Bag", "BT")
        .constructor<>()
        .property("Size", &Bag::Size)
        .method("get_Item", &Bag::Get)
        .method("set_Item", &Bag::Set);
    ClassBuilder<Mode>(r, "Mode", "BT").asEnum().constant("Off", 0).constant("On", 1).constant("Auto", 2);
});

} // namespace bt
