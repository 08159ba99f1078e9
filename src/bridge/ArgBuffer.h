#pragma once
// The arguments of one call crossing the bridge, built in place on the C stack: up to kInline values need no
// heap at all, longer argument lists spill to one allocation. Values are constructed one by one as they are
// read from Lua, and destroyed when the buffer goes.
#include <cstddef>
#include <new>
#include <utility>

#include "core/Value.h"

namespace hearth::bridge {

class ArgBuffer {
public:
    static constexpr std::size_t kInline = 8;

    explicit ArgBuffer(std::size_t capacity) {
        if (capacity > kInline) data_ = static_cast<core::Value*>(::operator new(capacity * sizeof(core::Value)));
    }
    ~ArgBuffer() {
        for (std::size_t i = 0; i < size_; ++i) data_[i].~Value();
        if (data_ != inlineData()) ::operator delete(data_);
    }
    ArgBuffer(const ArgBuffer&) = delete;
    ArgBuffer& operator=(const ArgBuffer&) = delete;

    void push(core::Value&& v) { new (data_ + size_++) core::Value(std::move(v)); }
    core::Value* data() { return data_; }
    std::size_t size() const { return size_; }

private:
    core::Value* inlineData() { return std::launder(reinterpret_cast<core::Value*>(storage_)); }

    alignas(core::Value) unsigned char storage_[kInline * sizeof(core::Value)];
    core::Value* data_ = inlineData();
    std::size_t size_ = 0;
};

} // namespace hearth::bridge
