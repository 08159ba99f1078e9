/*
 * Gives scripts bounds-checked access to single bytes and registers the class with the type
 * registry during static initialization.
 */
#include "net/buffer/ByteArray.h"

#include "core/ClassBuilder.h"
#include "core/Error.h"

namespace hearth::net {

int ByteArray::Get(int index) const {
    // The sign is tested before the cast, which would turn -1 into a huge size. With length 3,
    // indexes 0 to 2 pass.
    if (index < 0 || static_cast<std::size_t>(index) >= data_.size())
        throw core::Error("index " + std::to_string(index) + " is outside the byte array (length " +
                          std::to_string(data_.size()) + ")");
    return data()[index];
}

void ByteArray::Set(int index, int value) {
    if (index < 0 || static_cast<std::size_t>(index) >= data_.size())
        throw core::Error("index " + std::to_string(index) + " is outside the byte array (length " +
                          std::to_string(data_.size()) + ")");
    // Refused rather than wrapped: 256 would otherwise be stored as 0.
    if (value < 0 || value > 255) throw core::Error("a byte holds 0 to 255, got " + std::to_string(value));
    data()[index] = static_cast<std::uint8_t>(value);
}

namespace {
const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<ByteArray>(r, "ByteArray")
        .constructor<>()
        .property("Length", &ByteArray::Length)
        .method("Get", &ByteArray::Get)
        .method("Set", &ByteArray::Set)
        .method("ToLuaBytes", &ByteArray::ToLuaBytes);
});
} // namespace

} // namespace hearth::net
