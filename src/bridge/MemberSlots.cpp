#include "bridge/MemberSlots.h"

#include <array>
#include <utility>

#include "bridge/Runtime.h"

namespace hearth::bridge {

namespace {

struct Slot {
    SlotFn fn = nullptr;
    const MemberBinding* binding = nullptr;
};

// Main thread only, like everything that touches a Lua state.
Slot slots[MemberSlots::kCount];
int nextFree = 0; // slots below are all taken or were given back (then found by the scan)
int inUse = 0;

template <int K> int entry(lua_State* L) { return slots[K].fn(L, *slots[K].binding); }

template <int... K> constexpr std::array<lua_CFunction, sizeof...(K)> entries(std::integer_sequence<int, K...>) {
    return {&entry<K>...};
}
constexpr auto kEntries = entries(std::make_integer_sequence<int, MemberSlots::kCount>{});

} // namespace

lua_CFunction MemberSlots::claim(SlotFn fn, const MemberBinding* binding) {
    for (int n = 0; n < kCount; ++n) {
        const int k = (nextFree + n) % kCount;
        if (slots[k].fn == nullptr) {
            slots[k] = {fn, binding};
            nextFree = k + 1;
            ++inUse;
            return kEntries[k];
        }
    }
    return nullptr;
}

void MemberSlots::release(const Runtime* rt) {
    for (int k = 0; k < kCount; ++k)
        if (slots[k].fn != nullptr && slots[k].binding->runtime == rt) {
            slots[k] = {};
            --inUse;
            if (k < nextFree) nextFree = k;
        }
}

int MemberSlots::used() { return inUse; }

} // namespace hearth::bridge
