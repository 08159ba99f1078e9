#pragma once
// The C functions that scripts call for the members of registered classes. Each finds its MemberBinding (the
// MethodGroup or Property, the runtime) through a member slot, so a call does no string lookup: read the
// arguments into an ArgBuffer, let the registry choose the overload, invoke, push the result. Members whose
// parameters and result are all numbers (Method::numberInvoke) skip the values altogether when every
// parameter got a number. Host errors become Lua errors through guarded().
#include <lua.hpp>

#include "core/TypeRegistry.h"

namespace hearth::bridge {

class Runtime;

// obj:Method(...).
void pushMethodClosure(lua_State* L, Runtime& rt, const core::MethodGroup& group);
// Class.Static(...) and constructors (the class table at `classTableIndex`: a call made with ':'
// passes the class table first; it is skipped).
void pushStaticClosure(lua_State* L, Runtime& rt, const core::MethodGroup& group, int classTableIndex);
// Class(...): the __call of a class table, constructing through `group`.
void pushConstructorCall(lua_State* L, Runtime& rt, const core::MethodGroup& group);

// Property accessors: getter(self) -> value, setter(self, value); static ones take no self.
void pushGetter(lua_State* L, Runtime& rt, const core::Property& p);
void pushSetter(lua_State* L, Runtime& rt, const core::Property& p);
void pushStaticGetter(lua_State* L, Runtime& rt, const core::Property& p);
void pushStaticSetter(lua_State* L, Runtime& rt, const core::Property& p);

// Calls `group` on `self` with the arguments at stack positions first..top and pushes its results (the
// indexer fallback of proxies: get_Item(key), set_Item(key, value)); returns the number pushed.
int callMember(lua_State* L, Runtime& rt, const core::MethodGroup& group, core::Object* self, int first);

// Reads `p` of `self` and pushes the value; throws core::Error like the accessors do.
void pushPropertyValue(lua_State* L, Runtime& rt, const core::Property& p, core::Object* self);
// The object behind the proxy at `index`, checked against the class that declared the member.
core::Object* checkSelf(lua_State* L, int index, const core::ClassInfo* owner, const char* member);

} // namespace hearth::bridge
