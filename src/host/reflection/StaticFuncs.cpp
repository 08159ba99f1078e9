/*
 * Creates one plain C function per slot at compile time and has each forward, through the single
 * StaticFuncs instance, to the callable that GetFunc stored under the same number.
 */
#include "host/reflection/StaticFuncs.h"

#include <utility>

#include "bridge/ManualBinding.h"

namespace hearth::host {

namespace {

// Func_<k>: the plain entry point of slot k.
template <int K> int Func(lua_State* L) { return StaticFuncs::inst().RunFunc(K, L); }

template <int... K> constexpr std::array<lua_CFunction, sizeof...(K)> entryPoints(std::integer_sequence<int, K...>) {
    return {&Func<K>...};
}

constexpr auto kEntryPoints = entryPoints(std::make_integer_sequence<int, StaticFuncs::kSlots>{});

} // namespace

StaticFuncs& StaticFuncs::inst() {
    static StaticFuncs instance;
    return instance;
}

StaticFuncs::StaticFuncs() {
    // Entry k must sit in slot k, because Func<k> passes k to RunFunc, which indexes the same
    // table.
    for (int k = 0; k < kSlots; ++k) list_[static_cast<std::size_t>(k)].staticFunc = kEntryPoints[static_cast<std::size_t>(k)];
}

StaticFuncs::Bound StaticFuncs::GetFunc(Callable func) {
    if (index_ == kSlots) return Bound(std::move(func));
    // The first binding gets slot 0 and leaves index_ at 1; after the last slot index_ equals
    // kSlots and the test above stops further use.
    FuncItem& slot = list_[static_cast<std::size_t>(index_++)];
    slot.manualFunc = std::move(func);
    return Bound(slot.staticFunc);
}

int StaticFuncs::RunFunc(int k, lua_State* L) {
    const FuncItem& slot = list_[static_cast<std::size_t>(k)];
    if (!slot.manualFunc) return bridge::ManualBinding::raise(L, "static entry point Func_" + std::to_string(k) + " is not bound");
    return slot.manualFunc(L);
}

} // namespace hearth::host
