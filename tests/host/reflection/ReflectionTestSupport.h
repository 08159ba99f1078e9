#pragma once
// One Lua state for the whole test program, started as the host starts it, with "Cs" and the hand-written
// members registered once (their static entry points are taken for the life of the process, as in the app),
// plus a probe class that only the run-time binding exposes.
#include <memory>
#include <string>
#include <vector>

#include "bridge/ClassBinder.h"
#include "bridge/LuaState.h"
#include "bridge/StartupScripts.h"
#include "bridge/modules/NativeModules.h"
#include "core/TypeRegistry.h"
#include "host/HostServices.h"
#include "host/reflection/ManualWrap.h"

namespace rt {

inline std::vector<std::string>& logged() {
    static std::vector<std::string> lines;
    return lines;
}

inline hearth::bridge::LuaState& state() {
    static hearth::bridge::LuaState* lua = [] {
        auto* s = new hearth::bridge::LuaState();
        s->setFileReader([](const std::string& name) { return hearth::bridge::findStartupScript(name); });
        hearth::bridge::openAll(s->handle());
        s->start();
        for (const hearth::core::ClassInfo* info : hearth::core::TypeRegistry::instance().classes())
            if (info->boundAtBoot() && !info->name().empty()) hearth::bridge::exposeClass(s->handle(), *info);
        hearth::host::HostServices::log = [](const std::string& line) { logged().push_back(line); };
        hearth::host::ManualWrap::Register(s->handle());
        return s;
    }();
    return *lua;
}

// The first result of a chunk, or the error text it raised.
inline hearth::core::Value eval(const std::string& code) {
    hearth::core::Values r = state().doString(code, "=test");
    return r.empty() ? hearth::core::Value() : r.front();
}

inline std::string errorOf(const std::string& code) {
    try {
        state().doString(code, "=test");
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

} // namespace rt
