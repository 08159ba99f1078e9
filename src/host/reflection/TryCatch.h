#pragma once
// One member bound at run time: the class it belongs to, its name, whether it needs an instance, the work
// function that does the call, and the plain entry point (a StaticFuncs slot) through which the Lua runtime
// calls it. Every member ever made stays alive for the process, as its slot does.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <lua.hpp>

#include "core/Object.h"
#include "core/TypeRegistry.h"
#include "host/reflection/StaticFuncs.h"

namespace hearth::host {

class TryCatchInfo {
public:
    const core::ClassInfo* type = nullptr; // the class being registered when the member was made
    std::string name;
    bool isStatic = false;

    // None for a static member; otherwise the host object at argument 1 of the current call.
    core::Object* Self() const;
};

using ManualFunction = std::function<void(TryCatchInfo&)>;

class TryCatch : public TryCatchInfo {
public:
    // Makes a member of the class being registered (classType) and binds it to the next free slot.
    static TryCatch& Create(std::string name, ManualFunction func, bool isStatic);

    // The plain entry point; throws core::Error naming the member when no slot was left for it.
    lua_CFunction entry() const;
    // The entry point's body: runs the work function, returns the number of results it pushed; a host error
    // ends the call with a Lua argument error for argument 1 carrying the error's message.
    int Run(lua_State* state);

    ManualFunction manualFunc;
    StaticFuncs::Bound luaCsFunc;

    static inline std::vector<std::unique_ptr<TryCatch>> list;
    // The call in progress (a member that calls scripts which call another member gets them back after).
    static inline lua_State* L = nullptr;
    static inline int ret = 0;
    static inline const core::ClassInfo* classType = nullptr;
};

} // namespace hearth::host
