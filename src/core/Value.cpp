/*
 * Reads, compares and prints a tagged value whose kind is the index of the active variant
 * alternative. The numeric readers build on one another: asInt64 falls back to asNumber, asUInt64
 * falls back to asInt64, and both equality and toString use all three, so a change to rounding or
 * clamping in one shows up in the others. Asking these readers for a number or text that the value
 * does not hold throws core::Error with the actual kind's name. The call overloads reduce to a
 * pointer and a count, and toArray copies a script table into a plain vector.
 */
#include "core/Value.h"

#include <cstdio>

#include "core/Error.h"
#include "core/TypeRegistry.h"

namespace hearth::core {

// There is no default case, so a compiler that checks enum switches can report a kind added
// without a name. The names end up in error texts, such as "number expected, got string".
const char* kindName(ValueKind kind) {
    switch (kind) {
    case ValueKind::Nil: return "nil";
    case ValueKind::Bool: return "boolean";
    case ValueKind::Int8: return "int8";
    case ValueKind::UInt8: return "uint8";
    case ValueKind::Int16: return "int16";
    case ValueKind::UInt16: return "uint16";
    case ValueKind::Int32: return "int32";
    case ValueKind::UInt32: return "uint32";
    case ValueKind::Int64: return "int64";
    case ValueKind::UInt64: return "uint64";
    case ValueKind::Float: return "float";
    case ValueKind::Double: return "number";
    case ValueKind::String: return "string";
    case ValueKind::Bytes: return "bytes";
    case ValueKind::Object: return "object";
    case ValueKind::Table: return "table";
    case ValueKind::Function: return "function";
    case ValueKind::Array: return "array";
    case ValueKind::Vector2: return "Vector2";
    case ValueKind::Vector3: return "Vector3";
    case ValueKind::Vector4: return "Vector4";
    case ValueKind::Quaternion: return "Quaternion";
    case ValueKind::Color: return "Color";
    case ValueKind::Results: return "results";
    }
    // Reached only by a number cast to ValueKind that matches no enumerator.
    return "?";
}

double Value::asNumber() const {
    switch (kind()) {
    case ValueKind::Int8: return std::get<std::int8_t>(v_);
    case ValueKind::UInt8: return std::get<std::uint8_t>(v_);
    case ValueKind::Int16: return std::get<std::int16_t>(v_);
    case ValueKind::UInt16: return std::get<std::uint16_t>(v_);
    case ValueKind::Int32: return std::get<std::int32_t>(v_);
    case ValueKind::UInt32: return std::get<std::uint32_t>(v_);
    // A double has 53 bits of precision, so larger 64-bit integers may be rounded:
    // 9007199254740993 comes back as 9007199254740992.
    case ValueKind::Int64: return static_cast<double>(std::get<std::int64_t>(v_));
    case ValueKind::UInt64: return static_cast<double>(std::get<std::uint64_t>(v_));
    case ValueKind::Float: return std::get<float>(v_);
    case ValueKind::Double: return std::get<double>(v_);
    default: throw Error(std::string("number expected, got ") + kindName());
    }
}

// The 64-bit integer kinds are read straight from the variant, since a detour through double could
// lose low bits. A UInt64 above INT64_MAX wraps: 18446744073709551615 gives -1. NaN gives 0.
std::int64_t Value::asInt64() const {
    switch (kind()) {
    case ValueKind::Int64: return std::get<std::int64_t>(v_);
    case ValueKind::UInt64: return static_cast<std::int64_t>(std::get<std::uint64_t>(v_));
    case ValueKind::Float:
    case ValueKind::Double: {
        const double d = asNumber();
        if (!(d > -9.3e18 && d < 9.3e18)) return d > 0 ? INT64_MAX : (d < 0 ? INT64_MIN : 0);
        return static_cast<std::int64_t>(d);
    }
    // Integers of 32 bits or fewer fit a double exactly, so this detour loses nothing; for a
    // non-number it is asNumber that throws.
    default: return static_cast<std::int64_t>(asNumber());
    }
}

// Negative input depends on the kind: Double -1.0 clamps to 0, while Int32 -1 passes through
// asInt64 and wraps to 18446744073709551615.
std::uint64_t Value::asUInt64() const {
    if (kind() == ValueKind::UInt64) return std::get<std::uint64_t>(v_);
    if (kind() == ValueKind::Double || kind() == ValueKind::Float) {
        const double d = asNumber();
        // Only NaN differs from itself; without that test it would pass both range checks and
        // reach a cast that is undefined for it.
        if (d <= 0 || d != d) return 0;
        // The constant is 2^64. Casting a double that large to uint64_t is undefined, so this test
        // has to precede the cast.
        if (d >= 1.8446744073709552e19) return UINT64_MAX;
        return static_cast<std::uint64_t>(d);
    }
    return static_cast<std::uint64_t>(asInt64());
}

// The reference points into this Value, so it must not be used after the Value is destroyed or
// assigned.
const std::string& Value::asText() const {
    if (kind() == ValueKind::String) return std::get<std::string>(v_);
    if (kind() == ValueKind::Bytes) return std::get<Bytes>(v_).data;
    throw Error(std::string("string expected, got ") + kindName());
}

bool operator==(const Value& a, const Value& b) {
    if (a.isNumber() && b.isNumber()) {
        if (a.isInteger() && b.isInteger()) {
            // UInt64 is excluded because asInt64 would turn its upper half negative.
            auto negative = [](const Value& v) { return v.kind() != ValueKind::UInt64 && v.asInt64() < 0; };
            // Without this test Int32 -1 would equal UInt64 18446744073709551615, since asUInt64
            // maps both to the same bits. Once the signs agree, one 64-bit type holds both numbers
            // exactly.
            if (negative(a) != negative(b)) return false;
            return negative(a) ? a.asInt64() == b.asInt64() : a.asUInt64() == b.asUInt64();
        }
        // At least one side is Float or Double here, so Int32 3 equals Double 3.0, and NaN equals
        // nothing, itself included.
        return a.asNumber() == b.asNumber();
    }
    // From here on kinds must match exactly: a String and a Bytes with the same content are
    // unequal.
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
    case ValueKind::Nil: return true;
    case ValueKind::Bool: return a.asBool() == b.asBool();
    case ValueKind::String:
    case ValueKind::Bytes: return a.asText() == b.asText();
    case ValueKind::Object: return a.objectRef() == b.objectRef();
    case ValueKind::Table: return a.asTable() == b.asTable();
    case ValueKind::Function: return a.asFunction() == b.asFunction();
    // Arrays sharing one vector are equal without a walk. Otherwise elements are compared in order
    // through this same operator, so two separate arrays holding 1 and 2 are equal.
    case ValueKind::Array: return a.arrayRef() == b.arrayRef() || a.asArray() == b.asArray();
    case ValueKind::Vector2: return a.asVector2() == b.asVector2();
    case ValueKind::Vector3: return a.asVector3() == b.asVector3();
    case ValueKind::Vector4: return a.asVector4() == b.asVector4();
    case ValueKind::Quaternion: return a.asQuaternion() == b.asQuaternion();
    case ValueKind::Color: return a.asColor() == b.asColor();
    case ValueKind::Results: return a.asResults() == b.asResults();
    default: return false;
    }
}

std::string Value::toString() const {
    char buf[128];
    switch (kind()) {
    case ValueKind::Nil: return "nil";
    case ValueKind::Bool: return asBool() ? "true" : "false";
    case ValueKind::Float:
    // Fourteen significant digits hide double rounding noise, so 0.1 + 0.2 prints as 0.3, but a
    // Float 0.1 shows its coarser precision as 0.10000000149012.
    case ValueKind::Double: std::snprintf(buf, sizeof buf, "%.14g", asNumber()); return buf;
    // Kept apart from the signed path, which would print 18446744073709551615 as -1.
    case ValueKind::UInt64: return std::to_string(asUInt64());
    case ValueKind::String: return std::get<std::string>(v_);
    case ValueKind::Bytes: return "bytes[" + std::to_string(asText().size()) + "]";
    case ValueKind::Object: {
        const Object* o = asObject();
        if (!o) return objectRef().isMissing() ? "missing object" : "nil";
        const ClassInfo* c = o->hostClass();
        // snprintf cuts the text to the buffer, so a very long class name can push out the address
        // but cannot overrun.
        std::snprintf(buf, sizeof buf, "%s: %p", c ? c->fullName().c_str() : "object", static_cast<const void*>(o));
        return buf;
    }
    case ValueKind::Table: return "table";
    case ValueKind::Function: return asFunction() ? asFunction()->describe() : "function";
    case ValueKind::Array: return "array[" + std::to_string(asArray().size()) + "]";
    case ValueKind::Vector2: std::snprintf(buf, sizeof buf, "(%g, %g)", asVector2().x, asVector2().y); return buf;
    case ValueKind::Vector3: {
        auto v = asVector3();
        std::snprintf(buf, sizeof buf, "(%g, %g, %g)", v.x, v.y, v.z);
        return buf;
    }
    case ValueKind::Vector4: {
        auto v = asVector4();
        std::snprintf(buf, sizeof buf, "(%g, %g, %g, %g)", v.x, v.y, v.z, v.w);
        return buf;
    }
    case ValueKind::Quaternion: {
        auto v = asQuaternion();
        std::snprintf(buf, sizeof buf, "(%g, %g, %g, %g)", v.x, v.y, v.z, v.w);
        return buf;
    }
    case ValueKind::Color: {
        auto c = asColor();
        std::snprintf(buf, sizeof buf, "RGBA(%g, %g, %g, %g)", c.r, c.g, c.b, c.a);
        return buf;
    }
    default: return std::to_string(asInt64());
    }
}

Values Callable::call(const Values& args) { return call(args.data(), args.size()); }
// Implementations of the pointer form must accept a null pointer when the count is 0.
Values Callable::call() { return call(nullptr, 0); }

// Copies the arguments into a new vector, so the caller's range is left untouched; a null pointer
// with count 0 gives an empty one.
Values NativeCallable::call(const Value* args, std::size_t count) { return fn_(Values(args, args + count)); }

// Script indices start at 1, so element i lands at out[i - 1]. The length is read once, before the
// first get.
Values ScriptTable::toArray() const {
    Values out;
    const std::size_t n = length();
    out.reserve(n);
    for (std::size_t i = 1; i <= n; ++i) out.push_back(get(static_cast<std::int64_t>(i)));
    return out;
}

} // namespace hearth::core
