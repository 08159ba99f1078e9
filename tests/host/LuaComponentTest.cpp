/*
 * Checks how a script component passes widget events and direct calls on to its script table.
 * HostServices::callFunction is replaced by a function that stores the arguments of each MainCall,
 * so no script engine takes part. The tests set inst on the component to say whether there is a
 * table, then fire an event or use CallLua and compare what was stored. The replaced function is
 * static, so TearDown puts the saved one back before resetting the engine.
 */
#include <gtest/gtest.h>

#include "core/ClassBuilder.h"
#include "core/Log.h"
#include "engine/object/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UIEvent.h"
#include "host/HostServices.h"
#include "host/LuaComponent.h"

using namespace hearth;

namespace {

// A widget with the event a toggle has.
class FakeToggle : public engine::Component {
public:
    std::shared_ptr<engine::UIEvent> onValueChanged = std::make_shared<engine::UIEvent>();
};

// Makes the fake widget and its event property known to the type registry, since the listener
// adders are handed the widget as a core::Value and not as its C++ type.
const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<FakeToggle>(r, "FakeToggle", "Test")
        .base<engine::Component>()
        .constructor<>()
        .property("onValueChanged", +[](FakeToggle& t) { return t.onValueChanged; });
});

// Answers for the key "Fn" alone, which lets CallLua find one function and miss another.
class Table : public core::ScriptTable {
public:
    core::Value get(std::string_view key) const override { return key == "Fn" ? core::Value(true) : core::Value(); }
    core::Value get(std::int64_t) const override { return {}; }
    void set(std::string_view, const core::Value&) override {}
    void set(std::int64_t, const core::Value&) override {}
    std::size_t length() const override { return 0; }
};

class LuaComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = host::HostServices::callFunction;
        host::HostServices::callFunction = [this](const std::string& name,
                                                  const core::Values& args) -> std::optional<core::Values> {
            if (name != "MainCall") return std::nullopt;
            calls.push_back(args);
            return core::Values{};
        };
    }
    void TearDown() override {
        host::HostServices::callFunction = saved;
        engine::Engine::instance().reset();
    }
    host::HostServices::ScriptCall saved;
    std::vector<core::Values> calls;
};

} // namespace

TEST_F(LuaComponentTest, ListenersCallTheTableWithTheEventValuesAndTwiceWhenAddedTwice) {
    engine::SceneObject* go = engine::SceneObject::New("Panel");
    auto* lc = go->AddComponent<host::LuaComponent>();
    auto* toggle = go->AddComponent<FakeToggle>();
    core::Value widget(std::static_pointer_cast<core::Object>(toggle->shared_from_this()));
    lc->TogAddListener(widget, "OnTog");
    toggle->onValueChanged->Invoke({core::Value(true)});
    EXPECT_TRUE(calls.empty()) << "no table yet: nothing is called";

    lc->inst = std::make_shared<Table>();
    lc->TogAddListener(widget, "OnTog");
    toggle->onValueChanged->Invoke({core::Value(false)});
    // One call from each TogAddListener: the listener added while there was no table works too,
    // because the table is looked up when the event fires.
    ASSERT_EQ(calls.size(), 2u);
    const core::Values& c = calls[0];
    // Three leading values, then the event's own value, then the widget's transform.
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[0], core::Value("ClassCall"));
    EXPECT_EQ(c[2], core::Value("OnTog"));
    EXPECT_EQ(c[3], core::Value(false));
    EXPECT_EQ(c[4].as<engine::Transform>(), toggle->transform());

    lc->inst = nullptr; // a toggle event after the table was cleared calls nothing
    toggle->onValueChanged->Invoke({core::Value(true)});
    EXPECT_EQ(calls.size(), 2u);
    lc->SliderAddListener(core::Value(), "OnSlide"); // a missing widget adds nothing
}

TEST_F(LuaComponentTest, CallLuaRefusesMoreThanSixValues) {
    engine::SceneObject* go = engine::SceneObject::New("Panel");
    auto* lc = go->AddComponent<host::LuaComponent>();
    lc->inst = std::make_shared<Table>();
    std::vector<std::string> errors;
    // The sink writes to a local vector, so it has to be removed before the test returns.
    const int sink = core::Log::addSink([&](core::LogLevel level, std::string_view line) {
        if (level == core::LogLevel::Error) errors.emplace_back(line);
    });
    const core::Values seven(7, core::Value(1));
    // "Fn" exists in the table, so the refusal can only come from the seventh value.
    EXPECT_EQ(host::LuaExtend::CallLua(lc, "Fn", seven), std::nullopt);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(host::LuaExtend::CallLua(lc, "Missing", {}), std::nullopt);
    EXPECT_TRUE(host::LuaExtend::CallLua(lc, "Fn", core::Values(6, core::Value(2))).has_value());
    core::Log::removeSink(sink);
    // The single error is for too many values; the missing function returns nothing without
    // logging one.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("CallLua args error!"), std::string::npos);
    ASSERT_EQ(calls.size(), 1u);
    // Three leading values and the six passed in.
    EXPECT_EQ(calls[0].size(), 9u);
}
