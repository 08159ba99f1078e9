/*
 * A typed call pushes handler and function through pushCallee, then the arguments in order, and
 * runs them under callAboveHandler. If pushCallee reports false, nothing is called and the caller
 * gets false or an empty optional. A Lua error leaves as core::Error instead.
 */
#pragma once
// The bodies of LuaState's typed calls by name (call<R> and invoke): include this where they are used.
#include <optional>
#include <string_view>
#include <type_traits>

#include <lua.hpp>

#include "bridge/LuaName.h"
#include "bridge/LuaState.h"
#include "bridge/ProtectedCall.h"
#include "bridge/TypedArgs.h"

namespace hearth::bridge {

template <class Name, class... A> bool LuaState::invokeNamed(const Name& name, const A&... args) {
    constexpr int nargs = static_cast<int>(sizeof...(A));
    // The argument count is fixed at compile time, so each push must add exactly one value: with
    // two arguments callAboveHandler looks for the handler at -4.
    if (!pushCallee(name, nargs)) return false;
    (typed::push(L_, *rt_, args), ...);
    callAboveHandler(L_, nargs, 0);
    // No results were requested, so only the handler is left to pop.
    lua_settop(L_, -2);
    return true;
}

template <class R, class Name, class... A> std::optional<R> LuaState::callNamed(const Name& name, const A&... args) {
    static_assert(!std::is_void_v<R>, "LuaState::call<R> keeps a result: invoke() keeps none");
    constexpr int nargs = static_cast<int>(sizeof...(A));
    if (!pushCallee(name, nargs)) return std::nullopt;
    (typed::push(L_, *rt_, args), ...);
    callAboveHandler(L_, nargs, 1);
    // Pops both the result and the handler, also when it throws over a wrong type.
    return typed::result<R>(L_, *rt_);
}

template <class R, class... A> std::optional<R> LuaState::call(std::string_view name, const A&... args) {
    return callNamed<R>(name, args...);
}
template <class R, class... A> std::optional<R> LuaState::call(const LuaName& name, const A&... args) {
    return callNamed<R>(name, args...);
}
template <class... A> bool LuaState::invoke(std::string_view name, const A&... args) { return invokeNamed(name, args...); }
template <class... A> bool LuaState::invoke(const LuaName& name, const A&... args) { return invokeNamed(name, args...); }

} // namespace hearth::bridge
