/*
 * Binds a member's work function to an entry point and runs it with the call state in L and ret,
 * turning C++ exceptions into Lua errors.
 */
#include "host/reflection/TryCatch.h"

#include <exception>

#include "bridge/ManualBinding.h"
#include "core/Error.h"

namespace hearth::host {

core::Object* TryCatchInfo::Self() const {
    if (isStatic) return nullptr;
    return bridge::ManualBinding::object(TryCatch::L, 1);
}

TryCatch& TryCatch::Create(std::string name, ManualFunction func, bool isStatic) {
    auto t = std::make_unique<TryCatch>();
    t->type = classType;
    t->name = std::move(name);
    t->isStatic = isStatic;
    t->manualFunc = std::move(func);
    TryCatch* self = t.get();
    // Capturing the raw pointer works because list owns the heap object, whose address stays the
    // same when the vector grows.
    t->luaCsFunc = StaticFuncs::inst().GetFunc([self](lua_State* state) { return self->Run(state); });
    list.push_back(std::move(t));
    return *self;
}

lua_CFunction TryCatch::entry() const {
    if (const auto* f = std::get_if<lua_CFunction>(&luaCsFunc)) return *f;
    throw core::Error("cannot register '" + (type != nullptr ? type->fullName() : std::string("?")) + "." + name +
                      "': all " + std::to_string(StaticFuncs::kSlots) + " static entry points are bound");
}

int TryCatch::Run(lua_State* state) {
    // Saved so that a nested member call leaves the outer call's state and result count intact.
    lua_State* const outerL = L;
    const int outerRet = ret;
    L = state;
    ret = 0;
    bool failed = false;
    try {
        manualFunc(*this);
    } catch (const std::exception& e) {
        bridge::ManualBinding::keepError(e.what());
        failed = true;
    }
    const int results = ret;
    L = outerL;
    ret = outerRet;
    // Raised last, since a Lua error leaves this function at once: L and ret are already restored
    // and the caught exception is gone.
    if (failed) return bridge::ManualBinding::raiseArgError(state);
    return results;
}

} // namespace hearth::host
