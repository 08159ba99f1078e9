#include "bridge/MemoryBudget.h"

#include <cstdlib>

namespace hearth::bridge {

void* MemoryBudget::allocate(void* data, void* block, std::size_t oldSize, std::size_t newSize) {
    auto* budget = static_cast<MemoryBudget*>(data);
    // Lua passes the old size of a block it owns; for a new block it is no size of ours.
    const std::size_t old = block != nullptr ? oldSize : 0;
    if (newSize == 0) {
        std::free(block);
        budget->used_ -= old;
        return nullptr;
    }
    if (newSize > old && budget->limit_ != 0 && budget->used_ - old + newSize > budget->limit_) {
        ++budget->refusals_;
        return nullptr; // Lua raises "not enough memory"; a shrink is never refused
    }
    void* grown = std::realloc(block, newSize);
    if (grown != nullptr) budget->used_ = budget->used_ - old + newSize;
    return grown;
}

} // namespace hearth::bridge
