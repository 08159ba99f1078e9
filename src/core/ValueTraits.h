/*
 * Picks, at compile time, how a C++ type is read from and written to a Value. Enums, vectors and
 * optionals delegate to the traits of their underlying or element type, so they nest, and both
 * object pointer forms share the checks in ObjectTraits. A match score is a quick look at the
 * value and does not promise that from succeeds: a container's elements, for instance, are not
 * inspected. Where a C++ type has an empty state, such as a null pointer or an empty optional, it
 * travels as nil.
 */
#pragma once
// Conversions between C++ types and values, used by the class builder's invokers. Each ValueTraits<T> has
//   from(const Value&)  -> T      (throws core::Error "X expected, got Y")
//   to(T)               -> Value
//   match(const Value&) -> 0/1/2  (for overload choice)
//   expected            -> a name for error messages
#include <cmath>
#include <concepts>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "core/Error.h"
#include "core/Value.h"

namespace hearth::core {

// Left undefined, so using a type that has no specialization fails to compile. The second
// parameter exists for the enable_if conditions of the specializations below.
template <class T, class = void> struct ValueTraits;

// Being noreturn, it lets the from functions end in a call to it without a return statement.
[[noreturn]] void throwExpected(const char* expected, const Value& got);

// Accepts anything, nil included, but scores 1, below the 2 of an exact match. from hands back the
// caller's own Value by reference, without a copy.
template <> struct ValueTraits<Value> {
    static constexpr const char* expected = "value";
    static const Value& from(const Value& v) { return v; }
    static Value to(Value v) { return v; }
    static int match(const Value&) { return 1; }
};

// Lua truthiness is not applied: nil or the number 1 throws instead of converting.
template <> struct ValueTraits<bool> {
    static constexpr const char* expected = "boolean";
    static bool from(const Value& v) {
        if (v.isBool()) return v.asBool();
        throwExpected(expected, v);
    }
    static Value to(bool b) { return Value(b); }
    static int match(const Value& v) { return v.isBool() ? 2 : 0; }
};

template <class T>
struct ValueTraits<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr const char* expected = "number";
    static T from(const Value& v) {
        if (!v.isNumber()) throwExpected(expected, v);
        if constexpr (std::is_floating_point_v<T>) {
            return static_cast<T>(v.asNumber());
        } else if constexpr (std::is_unsigned_v<T> && sizeof(T) == 8) {
            // Avoids asInt64, whose upper limit is INT64_MAX: a Double 1e19 arrives here as
            // 10000000000000000000.
            return v.asUInt64();
        } else {
            // Scripts pass doubles; integral parameters take the value truncated toward zero.
            return static_cast<T>(v.asInt64());
        }
    }
    // The Value constructor picks the kind from the size and signedness of T, so a 16-bit unsigned
    // number becomes UInt16.
    static Value to(T n) { return Value(n); }
    // An integral T scores a fractional number lower: Double 3.0 gives 2 and 2.5 gives 1, though
    // from accepts both. A floating T gives 2 for every numeric kind, so 3.0 scores the same for
    // int and double.
    static int match(const Value& v) {
        if (!v.isNumber()) return 0;
        if constexpr (std::is_integral_v<T>) {
            if (v.isInteger()) return 2;
            const double d = v.asNumber();
            // NaN never equals its floor and scores 1.
            return d == std::floor(d) ? 2 : 1;
        }
        return 2;
    }
};

template <class E> struct ValueTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    using U = std::underlying_type_t<E>;
    static constexpr const char* expected = "number";
    // Goes through the underlying type and does not check that the number names an enumerator.
    static E from(const Value& v) { return static_cast<E>(ValueTraits<U>::from(v)); }
    static Value to(E e) { return Value(static_cast<U>(e)); }
    static int match(const Value& v) { return ValueTraits<U>::match(v); }
};

template <> struct ValueTraits<std::string> {
    static constexpr const char* expected = "string";
    // Returns a reference into the Value, so the Value must outlive its use. Byte buffers are
    // accepted too, but match ranks them below real strings.
    static const std::string& from(const Value& v) {
        if (!v.isText()) throwExpected(expected, v);
        return v.asText();
    }
    static Value to(std::string s) { return Value(std::move(s)); }
    static int match(const Value& v) { return v.isString() ? 2 : (v.kind() == ValueKind::Bytes ? 1 : 0); }
};

template <> struct ValueTraits<std::string_view> {
    static constexpr const char* expected = "string";
    // The view borrows the string stored in the Value and is valid only as long as that string is.
    static std::string_view from(const Value& v) { return ValueTraits<std::string>::from(v); }
    static Value to(std::string_view s) { return Value(std::string(s)); }
    static int match(const Value& v) { return ValueTraits<std::string>::match(v); }
};

template <> struct ValueTraits<const char*> {
    static constexpr const char* expected = "string";
    // The pointer borrows from the Value, and code that stops at the first zero byte sees only
    // part of a string containing one. Nil throws here, although to turns a null pointer into nil.
    static const char* from(const Value& v) { return ValueTraits<std::string>::from(v).c_str(); }
    static Value to(const char* s) { return s ? Value(std::string(s)) : Value(); }
    static int match(const Value& v) { return ValueTraits<std::string>::match(v); }
};

template <> struct ValueTraits<Bytes> {
    static constexpr const char* expected = "string";
    // Copies the text, so the result is independent of the Value.
    static Bytes from(const Value& v) {
        if (!v.isText()) throwExpected(expected, v);
        return Bytes{v.asText()};
    }
    static Value to(Bytes b) { return Value(std::move(b)); }
    // Mirrors the scores of std::string, so with overloads for both types a byte buffer favours
    // Bytes and a string favours std::string.
    static int match(const Value& v) { return v.kind() == ValueKind::Bytes ? 2 : (v.isString() ? 1 : 0); }
};

// Host objects: T*, std::shared_ptr<T> (nil gives null) and, through the invokers, T&.
const char* classNameFor(std::type_index type);

// Holds the checks shared by the raw and shared pointer traits. With allowNil false, nil and empty
// references throw instead of giving null.
template <class T> struct ObjectTraits {
    static const char* expected() { return classNameFor(typeid(T)); }
    static T* get(const Value& v, bool allowNil) {
        if (v.isNil() && allowNil) return nullptr;
        if (!v.isObject()) throwExpectedName(v);
        Object* o = v.asObject();
        if (!o) {
            // Two kinds of reference yield no object. One that isMissing reports always throws,
            // even where nil is allowed; any other empty one counts as nil.
            if (allowNil && !v.objectRef().isMissing()) return nullptr;
            throw Error("object was destroyed");
        }
        // The cast looks at the object's dynamic type, so an instance of a class derived from T is
        // accepted.
        T* t = dynamic_cast<T*>(o);
        if (!t) throwExpectedName(v);
        return t;
    }
    [[noreturn]] static void throwExpectedName(const Value& v) { throwExpected(expected(), v); }
    // Follows the order of checks in get, but scores instead of throwing. An object of an
    // unrelated class gives 0.
    static int match(const Value& v, bool allowNil) {
        if (v.isNil()) return allowNil ? 1 : 0;
        if (!v.isObject()) return 0;
        Object* o = v.asObject();
        if (!o) return 1; // reaches the invoker, which raises "object was destroyed"
        return dynamic_cast<T*>(o) ? 2 : 0;
    }
};

template <class T> struct ValueTraits<T*, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static constexpr const char* expected = "object";
    // The raw pointer does not keep the object alive; something else must own it while the pointer
    // is in use.
    static T* from(const Value& v) { return ObjectTraits<T>::get(v, true); }
    static Value to(T* p) {
        if (!p) return Value();
        // The object must already be owned by a shared_ptr, or shared_from_this throws
        // std::bad_weak_ptr. The const cast is there for a const T, since a Value stores a
        // non-const Object.
        return Value(std::const_pointer_cast<Object>(p->shared_from_this()));
    }
    static int match(const Value& v) { return ObjectTraits<T>::match(v, true); }
};

template <class T> struct ValueTraits<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static constexpr const char* expected = "object";
    static std::shared_ptr<T> from(const Value& v) {
        T* p = ObjectTraits<T>::get(v, true);
        if (!p) return nullptr;
        // Building a shared_ptr from p alone would start a second reference count and delete the
        // object twice.
        return std::shared_ptr<T>(p->shared_from_this(), p); // shares the owner, points at the T
    }
    static Value to(const std::shared_ptr<T>& p) {
        if (!p) return Value();
        // Constness has to be removed first, because static_pointer_cast cannot drop it.
        return Value(std::static_pointer_cast<Object>(std::const_pointer_cast<std::remove_const_t<T>>(p)));
    }
    static int match(const Value& v) { return ObjectTraits<T>::match(v, true); }
};

template <> struct ValueTraits<ObjectRef> {
    static constexpr const char* expected = "object";
    // Checks neither the class nor whether the object still exists: a missing reference is passed
    // on as it is, where ObjectTraits would throw.
    static ObjectRef from(const Value& v) {
        if (v.isNil()) return {};
        if (!v.isObject()) throwExpected(expected, v);
        return v.objectRef();
    }
    static Value to(ObjectRef o) { return Value(std::move(o)); }
    static int match(const Value& v) { return v.isObject() ? 2 : (v.isNil() ? 1 : 0); }
};

template <> struct ValueTraits<CallableRef> {
    static constexpr const char* expected = "function";
    static CallableRef from(const Value& v) {
        if (v.isNil()) return nullptr;
        if (!v.isFunction()) throwExpected(expected, v);
        return v.asFunction();
    }
    // A null reference becomes a real nil, not a Function value holding null, so isNil is true for
    // it.
    static Value to(CallableRef f) { return f ? Value(std::move(f)) : Value(); }
    static int match(const Value& v) { return v.isFunction() ? 2 : (v.isNil() ? 1 : 0); }
};

template <> struct ValueTraits<TableRef> {
    static constexpr const char* expected = "table";
    static TableRef from(const Value& v) {
        if (v.isNil()) return nullptr;
        if (!v.isTable()) throwExpected(expected, v);
        return v.asTable();
    }
    // As with functions, null becomes nil rather than an empty Table value.
    static Value to(TableRef t) { return t ? Value(std::move(t)) : Value(); }
    static int match(const Value& v) { return v.isTable() ? 2 : (v.isNil() ? 1 : 0); }
};

// An array of values: from an array, a script table (elements 1..n) or nil (empty).
template <> struct ValueTraits<Values> {
    static constexpr const char* expected = "table";
    // The result is a separate vector, so adding or replacing elements leaves the source alone.
    // The copy is shallow: nested arrays still share their storage.
    static Values from(const Value& v) {
        if (v.isNil()) return {};
        if (v.isArray()) return v.asArray();
        if (v.isTable()) return v.asTable()->toArray();
        throwExpected(expected, v);
    }
    static Value to(Values a) { return Value(std::move(a)); }
    static int match(const Value& v) { return v.isArray() || v.isTable() ? 2 : (v.isNil() ? 1 : 0); }
};

// Several results, returned as separate values to scripts.
template <> struct ValueTraits<Results> {
    static constexpr const char* expected = "results";
    static Results from(const Value& v) {
        if (v.kind() != ValueKind::Results) throwExpected(expected, v);
        // Makes a new vector, so the returned Results does not share storage with the Value.
        return Results{std::make_shared<Values>(v.asResults())};
    }
    static Value to(Results r) { return Value(std::move(r)); }
    static int match(const Value& v) { return v.kind() == ValueKind::Results ? 2 : 0; }
};

// std::vector<Value> is excluded because it has its own traits above, which this one uses to
// unpack the container.
template <class T>
struct ValueTraits<std::vector<T>, std::enable_if_t<!std::is_same_v<T, Value>>> {
    static constexpr const char* expected = "table";
    // Nil gives an empty vector. Elements convert one at a time, so an array of 1 and 2.7 read as
    // int gives 1 and 2. The first unsuitable element throws, and the error names the element
    // type, not the position.
    static std::vector<T> from(const Value& v) {
        Values items = ValueTraits<Values>::from(v);
        std::vector<T> out;
        out.reserve(items.size());
        for (const Value& item : items) out.push_back(ValueTraits<T>::from(item));
        return out;
    }
    static Value to(const std::vector<T>& xs) {
        Values out;
        out.reserve(xs.size());
        for (const T& x : xs) out.push_back(ValueTraits<T>::to(x));
        return Value(std::move(out));
    }
    // Looks at the container alone: a table of strings scores 2 for a vector of int, and from then
    // throws.
    static int match(const Value& v) { return ValueTraits<Values>::match(v); }
};

template <class T> struct ValueTraits<std::optional<T>> {
    static constexpr const char* expected = ValueTraits<T>::expected;
    static std::optional<T> from(const Value& v) {
        // Nil is caught before T sees it, so an optional pointer comes back empty rather than
        // holding null.
        if (v.isNil()) return std::nullopt;
        return ValueTraits<T>::from(v);
    }
    static Value to(const std::optional<T>& o) { return o ? ValueTraits<T>::to(*o) : Value(); }
    // Nil scores 1 even when T itself would reject it, as bool does.
    static int match(const Value& v) { return v.isNil() ? 1 : ValueTraits<T>::match(v); }
};

// For kinds that convert from nothing but themselves: KIND is the ValueKind to test and GET the
// Value getter that reads it. Each use also relies on a Value constructor taking T.
#define HEARTH_VALUE_TRAITS_STRUCT(T, KIND, GET, NAME)                                                          \
    template <> struct ValueTraits<T> {                                                                        \
        static constexpr const char* expected = NAME;                                                          \
        static T from(const Value& v) {                                                                        \
            if (v.kind() != ValueKind::KIND) throwExpected(expected, v);                                       \
            return v.GET();                                                                                    \
        }                                                                                                      \
        static Value to(T x) { return Value(x); }                                                              \
        static int match(const Value& v) { return v.kind() == ValueKind::KIND ? 2 : 0; }                       \
    };
// Vector3 is missing from this list because it accepts a second kind and is written out below.
HEARTH_VALUE_TRAITS_STRUCT(Vector2, Vector2, asVector2, "Vector2")
HEARTH_VALUE_TRAITS_STRUCT(Vector4, Vector4, asVector4, "Vector4")
HEARTH_VALUE_TRAITS_STRUCT(Quaternion, Quaternion, asQuaternion, "Quaternion")
HEARTH_VALUE_TRAITS_STRUCT(Color, Color, asColor, "Color")
#undef HEARTH_VALUE_TRAITS_STRUCT

// A Vector3 parameter also takes a Vector2 (z = 0), as game scripts expect.
template <> struct ValueTraits<Vector3> {
    static constexpr const char* expected = "Vector3";
    static Vector3 from(const Value& v) {
        if (v.kind() == ValueKind::Vector3) return v.asVector3();
        if (v.kind() == ValueKind::Vector2) return {v.asVector2().x, v.asVector2().y, 0};
        throwExpected(expected, v);
    }
    static Value to(Vector3 x) { return Value(x); }
    // A Vector2 scores 1 here and 2 for a Vector2 parameter, so an overload taking Vector2 ranks
    // higher for it.
    static int match(const Value& v) {
        return v.kind() == ValueKind::Vector3 ? 2 : (v.kind() == ValueKind::Vector2 ? 1 : 0);
    }
};

// Decayed parameter type: const T& and T&& convert like T.
template <class T> using ParamOf = std::remove_cvref_t<T>;

} // namespace hearth::core
