// Host objects as proxies: identity, ownership, engine objects that go missing.
#include <lua.hpp>

#include "BridgeClassesTestSupport.h"
#include "BridgeTestSupport.h"

using namespace hearth;
using core::Value;

namespace {

class Proxies : public bt::BridgeFixture {
protected:
    void setGlobal(const char* name, const Value& v) {
        lua.push(v);
        lua_setglobal(lua.handle(), name);
    }
    void fullCollect() {
        // Two cycles: the first runs the proxies' finalizers, the second frees what they released.
        lua.collectGarbage();
        lua.collectGarbage();
    }
};

// Builds Things in one fixed block, so two objects made one after the other get the same address (their
// control blocks, allocated apart, differ as they would for any object freed while weak references remain).
alignas(bt::Thing) unsigned char thingBlock[sizeof(bt::Thing)];
std::shared_ptr<bt::Thing> thingInBlock(const char* name) {
    auto thing = std::shared_ptr<bt::Thing>(new (thingBlock) bt::Thing, [](bt::Thing* t) { t->~Thing(); });
    thing->name = name;
    return thing;
}

TEST_F(Proxies, OneProxyPerObjectSoIdentityAndTableKeysWork) {
    auto p = std::make_shared<bt::Point>(1, 2);
    setGlobal("a", Value(p));
    setGlobal("b", Value(p));
    setGlobal("other", Value(std::make_shared<bt::Point>(1, 2)));
    EXPECT_TRUE(eval("rawequal(a, b)").asBool());
    EXPECT_TRUE(eval("a == b and a ~= other").asBool());
    EXPECT_EQ(eval("(function() local t = {}; t[a] = 'found'; return t[b] end)()").asText(), "found");
    EXPECT_EQ(eval("a").as<bt::Point>(), p.get());
    // An object a method returns gets its own proxy; the same one again is the same proxy.
    EXPECT_TRUE(eval("a:Twin() ~= a").asBool());
    EXPECT_TRUE(eval("BT.Circle.Unit() ~= BT.Circle.Unit()").asBool());
}

TEST_F(Proxies, PlainObjectsAreOwnedByTheirProxyUntilItIsCollected) {
    const int before = bt::Point::alive;
    auto p = std::make_shared<bt::Point>(3, 4);
    std::weak_ptr<bt::Point> watch = p;
    setGlobal("keep", Value(p));
    p.reset();
    fullCollect();
    EXPECT_FALSE(watch.expired()) << "the proxy keeps the object";
    EXPECT_EQ(eval("keep.length").asNumber(), 5);
    run("keep = nil");
    fullCollect();
    EXPECT_TRUE(watch.expired());
    // Objects made by scripts go the same way.
    run("local made = BT.Point.New(1, 1)");
    fullCollect();
    EXPECT_EQ(bt::Point::alive, before);
}

TEST_F(Proxies, EngineObjectsAreHeldWeaklyAndGoMissingWhenDestroyed) {
    auto thing = std::make_shared<bt::Thing>();
    setGlobal("t", Value(thing));
    EXPECT_EQ(eval("t:Hello()").asText(), "hello from thing");
    EXPECT_FALSE(eval("IsNull(t)").asBool());

    thing->alive = false; // destroyed, memory still there
    EXPECT_TRUE(eval("IsNull(t)").asBool());
    EXPECT_NE(errorOf("t:Hello()").find("object was destroyed"), std::string::npos);
    EXPECT_NE(errorOf("local n = t.name").find("object was destroyed"), std::string::npos);
    EXPECT_NE(eval("tostring(t)").asText().find("destroyed"), std::string::npos);
    // Pushing a missing object pushes nil; so does a value holding one.
    setGlobal("again", Value(thing));
    EXPECT_TRUE(eval("again == nil").asBool());
    EXPECT_TRUE(eval("Tools.Same(t) == nil").asBool());

    thing.reset(); // freed: the held proxy still answers without touching the memory
    EXPECT_TRUE(eval("IsNull(t)").asBool());
    EXPECT_NE(errorOf("t:Hello()").find("object was destroyed"), std::string::npos);
    EXPECT_TRUE(eval("IsNull(nil) and not IsNull(0) and not IsNull(BT.Point.New())").asBool());
}

TEST_F(Proxies, ARecycledAddressNeverReturnsTheOldProxy) {
    auto first = thingInBlock("first");
    setGlobal("old", Value(first));
    const void* address = first.get();
    first.reset();

    auto second = thingInBlock("second");
    ASSERT_EQ(static_cast<const void*>(second.get()), address);
    setGlobal("new", Value(second));
    EXPECT_FALSE(eval("rawequal(old, new)").asBool());
    EXPECT_TRUE(eval("IsNull(old)").asBool());
    EXPECT_EQ(eval("new:Hello()").asText(), "hello from second");
    second->alive = false;
    second.reset();
}

TEST_F(Proxies, UnregisteredClassesStillCrossWithIdentity) {
    struct Hidden : core::Object {};
    auto h = std::make_shared<Hidden>();
    setGlobal("h", Value(h));
    setGlobal("h2", Value(h));
    EXPECT_TRUE(eval("rawequal(h, h2)").asBool());
    EXPECT_NE(errorOf("return h.anything").find("'object' has no member 'anything'"), std::string::npos);
    EXPECT_EQ(eval("h").asObject(), h.get());
}

} // namespace
