#pragma once
// Scripts reach any registered host class at run time: indexing the global "Cs" with a class name ("_"
// standing for ".") finds the class in the type registry, registers its constructors, methods and properties
// under the global class table "Cs_" + name, and returns that table. Each member is a TryCatch over the same
// registry entries the boot binding uses; calls convert their arguments by the bridge's general rule, except
// marker tables {marker, value} that ask for an exact host type (see LuaToParams).
//
// All state is process-wide and main-thread only, like the one Lua state it serves.
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include <lua.hpp>

#include "bridge/ManualBinding.h"
#include "core/Error.h"
#include "core/TypeRegistry.h"
#include "core/Value.h"
#include "host/reflection/TryCatch.h"

namespace hearth::host {

class ManualWrap {
public:
    using LuaToParamFunc = std::function<core::Value(lua_State*)>;

    // Boot: "Cs" and the hand-written members of the engine's transform and component.
    static void Register(lua_State* L);
    static void RegisterClass(const std::string& name);
    // Cached: a name that finds nothing is remembered as none and never searched again.
    static const core::ClassInfo* GetType(const std::string& typeName);

    // Class building: members go to the class opened last.
    static void BeginClass(const core::ClassInfo* type, const std::string& scriptName);
    static void BeginInstances(const core::ClassInfo& type); // hand-written members of a registered class
    static void EndClass();
    static void RegFunction(const std::string& name, ManualFunction func, bool isStatic);
    static void RegVar(const std::string& name, ManualFunction getter, ManualFunction setter, bool isStatic);

    // The current call (TryCatch::L).
    static std::optional<core::Values> LuaToParams(int pos);
    static void Out(const core::Value& v);
    static int ArgsCount();
    static core::Object* Vobject(int pos);
    static std::optional<std::string> Vstring(int pos);
    static bool Vbool(int pos);
    static int Vint(int pos);
    static float Vfloat(int pos);
    static core::Value Vfunction(int pos); // a CallableRef, or nil
    static core::Value VfunctionOrBool(int pos); // a CallableRef, a boolean, or nil
    // The argument at 1 as T; when it is another object, T's component on the same scene object.
    template <class T> static T* Self();

    // The work functions of members registered at run time.
    static void ManualFunction_Call(TryCatchInfo& info);

    static inline lua_State* lua = nullptr;
    static inline std::unordered_map<std::string, const core::ClassInfo*> map;
    static std::unordered_map<std::string, LuaToParamFunc>& paramMap();

private:
    static core::Object* selfObject(const char* expected);
    static core::Object* componentOf(core::Object* o, const core::ClassInfo& cls);
    static core::Value markerValue(int pos, const std::string& marker);
    // Converts the arguments pos..top (markers included) and hands each to `sink`.
    template <class Sink> static void readParams(int pos, int top, Sink&& sink);
    // Calls the group with the arguments from `pos` on (no heap for short argument lists); pushes the result.
    static void callGroup(const core::MethodGroup& group, core::Object* self, int pos);
    static inline bridge::ManualBinding::ClassRef open_;
};

template <class T> T* ManualWrap::Self() {
    const core::ClassInfo* cls = core::TypeRegistry::instance().find<T>();
    core::Object* o = selfObject(cls != nullptr ? cls->fullName().c_str() : typeid(T).name());
    if (auto* t = dynamic_cast<T*>(o)) return t;
    if (auto* t = cls != nullptr ? dynamic_cast<T*>(componentOf(o, *cls)) : nullptr) return t;
    throw core::Error("argument 1 has no " + (cls != nullptr ? cls->fullName() : std::string(typeid(T).name())));
}

} // namespace hearth::host
