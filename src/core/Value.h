#pragma once
// One value of the host side of the script boundary, and the array of values that every call into and out of
// scripts carries. Numbers keep their exact kind; strings are bytes; byte buffers stay distinct from strings so
// that the bridge pushes them as Lua strings holding exactly their bytes.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/Callable.h"
#include "core/Math.h"
#include "core/Object.h"

namespace hearth::core {

enum class ValueKind : std::uint8_t {
    Nil,
    Bool,
    Int8,
    UInt8,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Int64,
    UInt64,
    Float,
    Double,
    String,
    Bytes,
    Object,
    Table,
    Function,
    Array,
    Vector2,
    Vector3,
    Vector4,
    Quaternion,
    Color,
    Results, // several results of one call: scripts receive them as separate values
};

const char* kindName(ValueKind kind);

// A byte array with its length (LuaByteBuffer): crosses into scripts as a Lua string of exactly these bytes.
struct Bytes {
    std::string data;
    friend bool operator==(const Bytes&, const Bytes&) = default;
};

class Value;
using Values = std::vector<Value>;
using ArrayRef = std::shared_ptr<Values>;

// What a bound member returns when it has several results (a value and an out-parameter): scripts receive
// the elements as separate return values, not as one table.
struct Results {
    ArrayRef values;
};

class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
    Value(T n) : v_(integral(n)) {}
    Value(float f) : v_(f) {}
    Value(double d) : v_(d) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(Bytes b) : v_(std::move(b)) {}
    Value(ObjectRef o) : v_(std::move(o)) {}
    template <class T>
        requires std::is_base_of_v<Object, T>
    Value(std::shared_ptr<T> o) : v_(ObjectRef(std::static_pointer_cast<Object>(std::move(o)))) {}
    Value(TableRef t) : v_(std::move(t)) {}
    Value(CallableRef f) : v_(std::move(f)) {}
    Value(Values a) : v_(std::make_shared<Values>(std::move(a))) {}
    Value(ArrayRef a) : v_(std::move(a)) {}
    Value(Vector2 v) : v_(v) {}
    Value(Vector3 v) : v_(v) {}
    Value(Vector4 v) : v_(v) {}
    Value(Quaternion q) : v_(q) {}
    Value(Color c) : v_(c) {}
    Value(Results r) : v_(std::move(r)) {}

    static Value bytes(std::string data) { return Value(Bytes{std::move(data)}); }

    ValueKind kind() const { return static_cast<ValueKind>(v_.index()); }
    const char* kindName() const { return core::kindName(kind()); }

    bool isNil() const { return kind() == ValueKind::Nil; }
    bool isBool() const { return kind() == ValueKind::Bool; }
    bool isNumber() const { return kind() >= ValueKind::Int8 && kind() <= ValueKind::Double; }
    bool isInteger() const { return kind() >= ValueKind::Int8 && kind() <= ValueKind::UInt64; }
    bool isString() const { return kind() == ValueKind::String; }
    // A string or a byte buffer: both are bytes to whoever reads them.
    bool isText() const { return kind() == ValueKind::String || kind() == ValueKind::Bytes; }
    bool isObject() const { return kind() == ValueKind::Object; }
    bool isTable() const { return kind() == ValueKind::Table; }
    bool isFunction() const { return kind() == ValueKind::Function; }
    bool isArray() const { return kind() == ValueKind::Array; }
    // Nil, or a reference to an object that is missing: scripts compare both equal to nil.
    bool isNilOrMissing() const { return isNil() || (isObject() && !objectRef().get()); }

    // Lua truthiness: nil and false are false, everything else is true.
    bool truthy() const { return !(isNil() || (isBool() && std::get<bool>(v_) == false)); }

    bool asBool() const { return std::get<bool>(v_); }
    double asNumber() const;          // any numeric kind; throws core::Error otherwise
    std::int64_t asInt64() const;     // any numeric kind, truncated toward zero; throws otherwise
    std::uint64_t asUInt64() const;
    const std::string& asText() const; // String or Bytes; throws otherwise
    const ObjectRef& objectRef() const { return std::get<ObjectRef>(v_); }
    Object* asObject() const { return isObject() ? objectRef().get() : nullptr; }
    template <class T> T* as() const { return dynamic_cast<T*>(asObject()); }
    const TableRef& asTable() const { return std::get<TableRef>(v_); }
    const CallableRef& asFunction() const { return std::get<CallableRef>(v_); }
    const Values& asArray() const { return *std::get<ArrayRef>(v_); }
    const ArrayRef& arrayRef() const { return std::get<ArrayRef>(v_); }
    Vector2 asVector2() const { return std::get<Vector2>(v_); }
    Vector3 asVector3() const { return std::get<Vector3>(v_); }
    Vector4 asVector4() const { return std::get<Vector4>(v_); }
    Quaternion asQuaternion() const { return std::get<Quaternion>(v_); }
    Color asColor() const { return std::get<Color>(v_); }
    const Values& asResults() const { return *std::get<Results>(v_).values; }

    template <class T> const T& raw() const { return std::get<T>(v_); }

    // Same kind and same content (objects, tables, functions and arrays by identity); numbers of different
    // kinds compare by numeric value.
    friend bool operator==(const Value& a, const Value& b);

    // A readable rendering for log lines and test failures.
    std::string toString() const;

private:
    template <class T> static auto integral(T n) {
        if constexpr (std::is_signed_v<T>) {
            if constexpr (sizeof(T) == 1) return static_cast<std::int8_t>(n);
            else if constexpr (sizeof(T) == 2) return static_cast<std::int16_t>(n);
            else if constexpr (sizeof(T) == 4) return static_cast<std::int32_t>(n);
            else return static_cast<std::int64_t>(n);
        } else {
            if constexpr (sizeof(T) == 1) return static_cast<std::uint8_t>(n);
            else if constexpr (sizeof(T) == 2) return static_cast<std::uint16_t>(n);
            else if constexpr (sizeof(T) == 4) return static_cast<std::uint32_t>(n);
            else return static_cast<std::uint64_t>(n);
        }
    }

    // The alternative's index is the ValueKind.
    std::variant<std::monostate, bool, std::int8_t, std::uint8_t, std::int16_t, std::uint16_t, std::int32_t,
                 std::uint32_t, std::int64_t, std::uint64_t, float, double, std::string, Bytes, ObjectRef, TableRef,
                 CallableRef, ArrayRef, Vector2, Vector3, Vector4, Quaternion, Color, Results>
        v_;
};

} // namespace hearth::core
