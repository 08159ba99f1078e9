#pragma once
// A script component binds one scene object to one script table. The table is made by the scripts' dispatcher
// ("MainCall"("Component", "New", module, component)) when the component is created; from then on the
// component forwards its life-cycle moments ("_Awake", "_Start", "_OnDestroy") and the events of the widgets
// scripts wire up as calls of named functions of that table ("MainCall"("ClassCall", table, name, values...)).
// It also finds child objects (binding them too) and gets or adds components by type name.
#include <optional>
#include <string>

#include "core/Value.h"
#include "engine/object/Behaviour.h"

namespace hearth::bridge {
class LuaName;
} // namespace hearth::bridge

namespace hearth::engine {
class SceneObject;
class Transform;
} // namespace hearth::engine

namespace hearth::host {

class LuaComponent : public engine::Behaviour {
public:
    core::TableRef inst;                   // the object's script table; none until Init succeeds
    std::optional<std::string> moduleName; // the module that makes the table

    // The object's script table: its script component's (whose module name stays), or a new component's.
    static core::TableRef Bind(engine::SceneObject* go, const std::optional<std::string>& module);
    core::TableRef Init();
    void Call(const std::string& funcName);

    engine::Component* SubGet(const std::string& typeName);
    engine::Component* SubGet(const std::string& childPath, const std::string& typeName);
    engine::Component* SubGet(engine::Component* place, const std::string& typeName);

    core::TableRef GetChild(const std::string& childPath, const std::optional<std::string>& module);
    core::TableRef GetChildRecursive(const std::string& childName, const std::optional<std::string>& module);
    // Depth first, in child order, names compared in any letter case; the parent itself is not compared.
    static engine::SceneObject* RecursiveFindChild(engine::Transform* parent, const std::string& childName);
    // The object's name, cut before the last "(Clone)": a copy made from a template uses the template's module.
    std::string GetDefaultName() const;

    // Widget listeners: each subscribes a handler calling the table's function with the event's values; a
    // missing widget adds nothing.
    void TogAddListener(const core::Value& toggle, const std::string& funcName);
    void InputAddChangedListener(const core::Value& input, const std::string& funcName);
    void InputAddEndEditListener(const core::Value& input, const std::string& funcName);
    void SliderAddListener(const core::Value& slider, const std::string& funcName);
    void ScrollRectAddListener(const core::Value& scroll, const std::string& funcName);
    // Skeleton adders (LuaComponentSpine.cpp), on the skeleton graphic of the object `graphic` names (a
    // transform or any component of it); nothing when there is none. PlaySpineAni also sets the animation on
    // track 0 and calls the function at each completion of that entry, with the entry; SpineAddUserEvent
    // calls it at every user event of the graphic's animation state, with the event's name.
    void PlaySpineAni(const core::Value& graphic, const std::string& animName, bool loop, const std::string& funcName);
    void SpineAddUserEvent(const core::Value& graphic, const std::string& funcName);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // "ClassCall"(table, name, values...) when a table exists; none otherwise.
    std::optional<core::Values> classCall(const std::string& funcName, const core::Values& values);
    // Call(funcName) for the calls made every frame: no result kept, nothing allocated.
    void frameCall(const std::string& funcName);
    // The same with the name interned (HostServices::ClassCall): no seam, no count taken on the table.
    void frameCall(const bridge::LuaName& funcName);

private:
    // The arguments of the frame calls: "ClassCall" and the last name stay; the table is there only during a call.
    core::Value frameArgs_[3];

    void listen(const core::Value& widget, const char* eventName, const std::string& funcName, bool withTransform);
};

// A script component that also calls the table's "LateUpdate" after every frame.
class LuaComponentWithLateUpdate : public LuaComponent {
protected:
    void LateUpdate() override;
};

// Calls a script function with (this component's transform, state); the engine's animation events use it.
class LuaCallback : public engine::Behaviour {
public:
    core::CallableRef func;
    void Call(const std::string& state);
};

class LuaExtend {
public:
    // The object's script component; a new one (module set, Init run) when it has none.
    static LuaComponent* AddLuaComponent(engine::Component* component, const std::string& module);
    // Calls the function `funcName` of the object's script table with 0 to 6 values; none when there is no
    // script component, no table or no such field. More than 6 values: logs "CallLua args error!".
    static std::optional<core::Values> CallLua(engine::Component* component, const std::string& funcName,
                                               const core::Values& args);
};

} // namespace hearth::host
