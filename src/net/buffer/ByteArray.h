#pragma once
// A fixed-size array of bytes that scripts hold as an object (what byte-array results such as
// ByteBuffer:ToBytes() or AESUtil.Encrypt() give them), and ByteSource: the bytes a member takes from scripts,
// which may come as a Lua string, a byte-array object or nil.
//
// Arrays are shared: a reader ByteBuffer made over an array views it without copying, and a writer's
// GetBuffer() hands out the very array it writes into, so later writes (until it grows) show through.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/Object.h"
#include "core/ValueTraits.h"

namespace hearth::net {

class ByteArray final : public core::Object {
public:
    ByteArray() = default;
    explicit ByteArray(std::size_t size) : data_(size, '\0') {}
    explicit ByteArray(std::string data) : data_(std::move(data)) {}
    static std::shared_ptr<ByteArray> make(std::string data) { return std::make_shared<ByteArray>(std::move(data)); }

    std::size_t size() const { return data_.size(); }
    const std::uint8_t* data() const { return reinterpret_cast<const std::uint8_t*>(data_.data()); }
    std::uint8_t* data() { return reinterpret_cast<std::uint8_t*>(data_.data()); }
    std::string_view view() const { return data_; }
    const std::string& str() const { return data_; }

    // Script members. Indexes count from 0, as byte arrays do in the host.
    int Length() const { return static_cast<int>(data_.size()); }
    int Get(int index) const;
    void Set(int index, int value);
    core::Bytes ToLuaBytes() const { return core::Bytes{data_}; }

private:
    std::string data_;
};

// Bytes handed in from scripts or host code. `array` is set when a byte-array object came, so a reader can view
// it without a copy; `bytes` always views the bytes (valid for the duration of the call that received them).
struct ByteSource {
    std::shared_ptr<ByteArray> array;
    std::string_view bytes;
    bool null = true;

    ByteSource() = default;
    ByteSource(std::string_view b) : bytes(b), null(false) {}
    ByteSource(const std::string& b) : bytes(b), null(false) {}
    ByteSource(const char* b) : bytes(b), null(false) {}
    ByteSource(std::shared_ptr<ByteArray> a) : array(std::move(a)), null(!array) {
        if (array) bytes = array->view();
    }
};

} // namespace hearth::net

namespace hearth::core {

template <> struct ValueTraits<net::ByteSource> {
    static constexpr const char* expected = "string or byte array";
    static net::ByteSource from(const Value& v) {
        if (v.isText()) return net::ByteSource(std::string_view(v.asText()));
        if (v.isNil()) return {};
        if (auto* a = v.as<net::ByteArray>())
            return net::ByteSource(std::static_pointer_cast<net::ByteArray>(a->shared_from_this()));
        throwExpected(expected, v);
    }
    static Value to(const net::ByteSource& s) { return Value::bytes(std::string(s.bytes)); }
    static int match(const Value& v) {
        if (v.isText() || v.isNil()) return 2;
        return v.as<net::ByteArray>() ? 2 : 0;
    }
};

} // namespace hearth::core
