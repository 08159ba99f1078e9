/*
 * Turns C++ signatures into type-erased call records at compile time. A ClassBuilder function
 * deduces the parameter and result types of what it is given, copies the callee into raw bytes of
 * a Method or Property, and sets plain function pointers instantiated for exactly that type. A
 * later call enters through such a pointer, reads the callee back from the bytes, converts the
 * Values and stores the result in an out Value; signatures made of plain numbers also get an entry
 * that works on doubles alone. The record does not say which type its bytes hold, so the storing
 * and the loading code must always name the same one.
 */
#pragma once
// The template builder that fills a ClassInfo. One chain per class, in the class's own source file:
//
//   static const core::Registration registration([](core::TypeRegistry& r) {
//       core::ClassBuilder<ByteBuffer>(r, "ByteBuffer")
//           .constructor<>()
//           .constructor<core::Bytes>()
//           .method("WriteInt", &ByteBuffer::WriteInt)
//           .method("ReadInt", &ByteBuffer::ReadInt);
//   });
//
// Members may be member functions, plain functions or capture-less lambdas; a plain function or lambda used
// as an instance method takes the object (T& or T*) as its first parameter. Static classes (T not derived
// from core::Object) may only have static members.
#include <cstdint>
#include <cstring>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/TypeRegistry.h"
#include "core/ValueTraits.h"

namespace hearth::core {

namespace detail {

// The fallback must offer isMember because tests such as `!isLambda<F> && FnTraits<F>::isMember`
// name it for closures too: && skips the evaluation, not the instantiation.
template <class F> struct FnTraits {
    static constexpr bool isMember = false;
};
template <class R, class... A> struct FnTraits<R (*)(A...)> {
    using Result = R;
    using Args = std::tuple<A...>;
    static constexpr bool isMember = false;
};
template <class R, class... A> struct FnTraits<R(A...)> : FnTraits<R (*)(A...)> {};
// Args leaves the object out, so for a member function the script arguments line up with Args from
// index 0. A plain function that takes the object first has it at index 0 instead and needs
// DropFirst.
template <class R, class C, class... A> struct FnTraits<R (C::*)(A...)> {
    using Result = R;
    using Args = std::tuple<A...>;
    using Class = C;
    static constexpr bool isMember = true;
};
// const and noexcept are part of a function's type, so each combination needs its own match; these
// inherit the traits of the plain form. A ref-qualified member function matches none of them and
// does not compile as a method.
template <class R, class C, class... A> struct FnTraits<R (C::*)(A...) const> : FnTraits<R (C::*)(A...)> {};
template <class R, class C, class... A> struct FnTraits<R (C::*)(A...) noexcept> : FnTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) const noexcept> : FnTraits<R (C::*)(A...)> {};
template <class R, class... A> struct FnTraits<R (*)(A...) noexcept> : FnTraits<R (*)(A...)> {};
template <class F> constexpr bool isLambda = std::is_class_v<F>;

// Keeps a callee in the raw bytes of a record. Being trivially copyable, it needs no destructor
// call and survives a bytewise copy of the record. load<F> is valid only on a slot that store
// filled with the same F.
template <class F> struct Callee {
    static_assert(std::is_trivially_copyable_v<F> && sizeof(F) <= 32, "bind functions or capture-less lambdas");
    static void store(unsigned char* slot, F f) { new (slot) F(f); }
    // The bytes were declared as unsigned char, and launder is what makes it legal to reach the F
    // that placement new created there.
    static const F& load(const unsigned char* slot) { return *std::launder(reinterpret_cast<const F*>(slot)); }
};

// Split on isLambda so that &F::operator() is only formed for class types. A lambda with `auto`
// parameters has a templated call operator whose address cannot be taken this way, so it cannot be
// bound.
template <class F, bool = isLambda<F>> struct SigOf {
    using type = FnTraits<F>;
};
template <class F> struct SigOf<F, true> {
    using type = FnTraits<decltype(&F::operator())>;
};
template <class F> using Sig = typename SigOf<F>::type;

// For lambdas FnTraits<decltype(&F::operator())> sees a member function of the closure: its Args are the
// lambda's parameters, which is what we want.

[[noreturn]] void throwBadArgument(const Method& m, std::size_t index, const char* message);
[[noreturn]] void throwMissingSelf(const Method& m);
[[noreturn]] void throwReadOnly(const Property& p);

// Converts argument i for a parameter declared as A. decltype(auto) matters: an object reference
// parameter gets a reference to the script's own object, while others get whatever ValueTraits
// returns. A temporary made here lives until the call in callWith ends, so a callee may use a
// const reference during the call but must not keep it.
template <class A> decltype(auto) convertArg(const Method& m, const Value* args, std::size_t count, std::size_t i) {
    using P = ParamOf<A>;
    // Stands in for arguments the caller left out: with count 1, parameter i = 1 reads nil, and
    // its traits decide whether nil will do. It is static because v is a reference to it.
    static const Value nil;
    const Value& v = i < count ? args[i] : nil;
    try {
        if constexpr (std::is_lvalue_reference_v<A> && std::is_base_of_v<Object, P>) {
            // A C++ reference cannot be null and p is dereferenced at once, so this relies on
            // get() throwing when v holds no fitting object.
            P* p = ObjectTraits<P>::get(v, false);
            return static_cast<A>(*p);
        } else {
            return ValueTraits<P>::from(v);
        }
    } catch (const Error& e) {
        // Scripts count arguments from 1, so a failure at args[0] is reported as argument 1. Only
        // core::Error is reworded; other exceptions pass through unchanged.
        throwBadArgument(m, i + 1, e.what());
    }
}

template <class T> struct IsOptional : std::false_type {};
// Only std::optional makes a parameter optional; finish() uses the flag to work out the fewest
// arguments a call needs.
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};

template <class T> struct IsSharedPtr : std::false_type {};
template <class T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

// The kind a parameter, result or property has in the API reference (KindInfo).
template <class T> KindInfo kindOf() {
    // void is settled first, since the branches below ask for the traits of a real type.
    if constexpr (std::is_void_v<T>) {
        return {"nil", nullptr};
    } else {
        using P = ParamOf<T>;
        // Objects passed by value or reference are told apart before ValueTraits is consulted. The
        // type_info pointer can be kept for good, since typeid refers to an object with static
        // storage duration.
        if constexpr (std::is_base_of_v<Object, P>) {
            return {"object", &typeid(P)};
        } else if constexpr (IsOptional<P>::value) {
            // An optional is described by what it wraps: std::optional<std::shared_ptr<T>> comes
            // out as "object" with T's type, and that it may be missing is recorded only in
            // ParamType::optional.
            return kindOf<typename P::value_type>();
        } else if constexpr (std::is_pointer_v<P> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<P>>>) {
            return {"object", &typeid(std::remove_cv_t<std::remove_pointer_t<P>>)};
        } else if constexpr (IsSharedPtr<P>::value) {
            if constexpr (std::is_base_of_v<Object, std::remove_cv_t<typename P::element_type>>)
                return {"object", &typeid(std::remove_cv_t<typename P::element_type>)};
            else
                return {ValueTraits<P>::expected, nullptr};
        } else {
            return {ValueTraits<P>::expected, nullptr};
        }
    }
}

// Builds the run-time description of one parameter. Its branches mirror those of convertArg, so
// that match and the later conversion judge a Value by the same traits; change the two together.
template <class A> ParamType paramType() {
    using P = ParamOf<A>;
    ParamType t;
    if constexpr (std::is_lvalue_reference_v<A> && std::is_base_of_v<Object, P>) {
        // The unary plus turns the capture-less lambda into a plain function pointer.
        t.match = +[](const Value& v) { return ObjectTraits<P>::match(v, false); };
        t.expected = "object";
    } else {
        t.match = &ValueTraits<P>::match;
        t.expected = ValueTraits<P>::expected;
        t.optional = IsOptional<P>::value;
    }
    t.objectType = kindOf<A>().objectType;
    return t;
}

template <class Tuple, std::size_t Skip> struct ParamList;
template <class... A, std::size_t Skip> struct ParamList<std::tuple<A...>, Skip> {
    static std::vector<ParamType> make() {
        // The whole list is built first and the leading Skip entries are cut off afterwards, so
        // paramType must compile for the object parameter as well. With Skip 1, (T&, int, double)
        // leaves the entries for int and double.
        std::vector<ParamType> all{paramType<A>()...};
        return std::vector<ParamType>(all.begin() + Skip, all.end());
    }
};

// R is named by the caller, not deduced: with R = T& the reference collapses and the result is
// passed on as an lvalue, while a result returned by value is moved into the conversion.
template <class R> void storeResult(Value& out, R&& r) { out = ValueTraits<ParamOf<R>>::to(std::forward<R>(r)); }

// Calls f(extra..., converted args...) and stores the result.
template <class R, class... A, std::size_t... I, class Call>
void callWith(std::tuple<A...>*, std::index_sequence<I...>, const Method& m, const Value* args, std::size_t n,
              Value& out, Call&& call) {
    if constexpr (std::is_void_v<R>) {
        // All conversions finish before the callee runs, so a bad argument leaves no half-done
        // call behind. C++ does not fix the order in which they are made, so with two bad
        // arguments either one may be the one reported. Resetting out afterwards keeps a Value the
        // caller reuses from showing an older result.
        call(convertArg<A>(m, args, n, I)...);
        out = Value();
    } else {
        storeResult<R>(out, call(convertArg<A>(m, args, n, I)...));
    }
}

// Left undefined for an empty tuple, so binding a function without parameters as an instance
// method fails to compile.
template <class Tuple> struct DropFirst;
template <class H, class... T> struct DropFirst<std::tuple<H, T...>> {
    using type = std::tuple<T...>;
};

template <class T, class F> void invokeMember(const Method& m, Object* self, const Value* args, std::size_t n, Value& out) {
    using S = FnTraits<F>;
    using Args = typename S::Args;
    // Has to come before the cast and the call, as a method can be invoked without an object.
    if (!self) throwMissingSelf(m);
    // An unchecked downcast: the caller must already have made sure that self is a T.
    T* obj = static_cast<T*>(self);
    const F& f = Callee<F>::load(m.target);
    // The null tuple pointer is only a tag from which callWith deduces the parameter types; it is
    // never read.
    callWith<typename S::Result>(static_cast<Args*>(nullptr), std::make_index_sequence<std::tuple_size_v<Args>>{}, m,
                                 args, n, out, [&](auto&&... a) -> decltype(auto) {
                                     return (obj->*f)(std::forward<decltype(a)>(a)...);
                                 });
}

// A plain function or lambda whose first parameter is the object.
template <class T, class F> void invokeSelfFn(const Method& m, Object* self, const Value* args, std::size_t n, Value& out) {
    using S = Sig<F>;
    using Args = typename DropFirst<typename S::Args>::type;
    using First = std::tuple_element_t<0, typename S::Args>;
    if (!self) throwMissingSelf(m);
    T* obj = static_cast<T*>(self);
    const F& f = Callee<F>::load(m.target);
    callWith<typename S::Result>(static_cast<Args*>(nullptr), std::make_index_sequence<std::tuple_size_v<Args>>{}, m,
                                 args, n, out, [&](auto&&... a) -> decltype(auto) {
                                     // The declared first parameter decides whether the object is
                                     // handed over as a pointer or a reference. The script's first
                                     // argument becomes the second C++ parameter.
                                     if constexpr (std::is_pointer_v<First>)
                                         return f(obj, std::forward<decltype(a)>(a)...);
                                     else
                                         return f(*obj, std::forward<decltype(a)>(a)...);
                                 });
}

// The Object* is unnamed but has to stay, because all the invoke functions share the one signature
// that Method::invoke holds.
template <class F> void invokeStatic(const Method& m, Object*, const Value* args, std::size_t n, Value& out) {
    using S = Sig<F>;
    using Args = typename S::Args;
    const F& f = Callee<F>::load(m.target);
    callWith<typename S::Result>(static_cast<Args*>(nullptr), std::make_index_sequence<std::tuple_size_v<Args>>{}, m,
                                 args, n, out,
                                 [&](auto&&... a) -> decltype(auto) { return f(std::forward<decltype(a)>(a)...); });
}

// Nothing is loaded from m.target here: the constructor is picked by A... alone, which is part of
// this function's type. The new object goes through storeResult as a std::shared_ptr<T>.
template <class T, class... A> void invokeConstruct(const Method& m, Object*, const Value* args, std::size_t n, Value& out) {
    callWith<std::shared_ptr<T>>(static_cast<std::tuple<A...>*>(nullptr), std::index_sequence_for<A...>{}, m, args, n,
                                 out, [&](auto&&... a) {
                                     return std::make_shared<T>(std::forward<decltype(a)>(a)...);
                                 });
}

// The all-number shortcut (Method::numberInvoke). Parameters: any arithmetic type but bool; result: void, a
// floating type or an integer of at most 32 bits (wider ones may not fit a double). Doubles convert to the
// parameter types exactly as Value::asInt64 / asUInt64 and ValueTraits do on the value path.
template <class P> constexpr bool isNumberParam = std::is_arithmetic_v<P> && !std::is_same_v<P, bool>;
// void has a case of its own because sizeof(R) in the general test cannot be formed for it.
template <class R, bool = std::is_void_v<R>> struct NumberResult : std::true_type {};
template <class R>
struct NumberResult<R, false>
    : std::bool_constant<std::is_arithmetic_v<R> && !std::is_same_v<R, bool> &&
                         (std::is_floating_point_v<R> || sizeof(R) <= 4)> {};
template <class R> constexpr bool isNumberResult = NumberResult<R>::value;
template <class Tuple> struct AllNumbers;
template <class... A> struct AllNumbers<std::tuple<A...>> {
    // Lvalue references are ruled out, const ones included, so an out parameter such as int& never
    // takes this route. For an empty list both folds are true, so a method without parameters
    // qualifies if its result does.
    static constexpr bool value = (isNumberParam<ParamOf<A>> && ...) && (!std::is_lvalue_reference_v<A> && ...);
};
template <class... A> struct AllNumbers<std::tuple<A...>&> : AllNumbers<std::tuple<A...>> {};

template <class T> T numberAs(double d) {
    if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(d);
    } else if constexpr (std::is_unsigned_v<T> && sizeof(T) == 8) {
        // d != d holds only for NaN. Negative values and NaN become 0, because converting them
        // straight to an unsigned integer is undefined in C++.
        if (d <= 0 || d != d) return 0;
        // The constant is 2^64, the first double above the range. It must be caught here, since
        // casting it would be undefined.
        if (d >= 1.8446744073709552e19) return UINT64_MAX;
        return static_cast<T>(d);
    } else {
        // The range test is written negated so that NaN, for which both comparisons are false,
        // ends up here and yields 0.
        if (!(d > -9.3e18 && d < 9.3e18)) return static_cast<T>(d > 0 ? INT64_MAX : (d < 0 ? INT64_MIN : 0));
        // Going through a 64-bit integer drops the fraction toward zero and makes narrower types
        // wrap: -2.7 becomes -2, 300 becomes 44 for an 8-bit unsigned parameter, and -1 becomes
        // 4294967295 for a 32-bit unsigned one.
        return static_cast<T>(static_cast<std::int64_t>(d));
    }
}

template <class R, class... A, std::size_t... I, class Call>
double callNumbers(std::tuple<A...>*, std::index_sequence<I...>, const double* args, Call&& call) {
    if constexpr (std::is_void_v<R>) {
        // The 0 returned after a void call is only a filler; Method::numberVoid tells it apart
        // from a real result of 0.
        call(numberAs<ParamOf<A>>(args[I])...);
        return 0;
    } else {
        // Integers of up to 32 bits are held exactly by a double, which is why isNumberResult
        // stops at that size.
        return static_cast<double>(call(numberAs<ParamOf<A>>(args[I])...));
    }
}

// This path takes no argument count and tests nothing, unlike invokeMember: the caller must supply
// a non-null self that is a T and one double for each parameter.
template <class T, class F> double numberMember(const Method& m, Object* self, const double* args) {
    using S = FnTraits<F>;
    const F& f = Callee<F>::load(m.target);
    T* obj = static_cast<T*>(self);
    return callNumbers<typename S::Result>(static_cast<typename S::Args*>(nullptr),
                                           std::make_index_sequence<std::tuple_size_v<typename S::Args>>{}, args,
                                           [&](auto... a) -> decltype(auto) { return (obj->*f)(a...); });
}

template <class T, class F> double numberSelfFn(const Method& m, Object* self, const double* args) {
    using S = Sig<F>;
    using Args = typename DropFirst<typename S::Args>::type;
    using First = std::tuple_element_t<0, typename S::Args>;
    const F& f = Callee<F>::load(m.target);
    T* obj = static_cast<T*>(self);
    // args holds only the script's arguments. For (T& o, int a, double b), a comes from args[0]
    // and b from args[1].
    return callNumbers<typename S::Result>(static_cast<Args*>(nullptr),
                                           std::make_index_sequence<std::tuple_size_v<Args>>{}, args,
                                           [&](auto... a) -> decltype(auto) {
                                               if constexpr (std::is_pointer_v<First>)
                                                   return f(obj, a...);
                                               else
                                                   return f(*obj, a...);
                                           });
}

template <class F> double numberStatic(const Method& m, Object*, const double* args) {
    using S = Sig<F>;
    const F& f = Callee<F>::load(m.target);
    return callNumbers<typename S::Result>(static_cast<typename S::Args*>(nullptr),
                                           std::make_index_sequence<std::tuple_size_v<typename S::Args>>{}, args,
                                           [&](auto... a) -> decltype(auto) { return f(a...); });
}

// Raw methods see the arguments as they came: f(self, args, count) -> Value.
using RawInstanceFn = Value (*)(Object* self, const Value* args, std::size_t count);
using RawStaticFn = Value (*)(const Value* args, std::size_t count);

} // namespace detail

// Holds only references to the registry and the ClassInfo, so the builder itself can be a
// temporary that ends with the chain. What it writes belongs to the ClassInfo, apart from the
// constants' values.
template <class T> class ClassBuilder {
public:
    static constexpr bool kIsObject = std::is_base_of_v<Object, T>;

    ClassBuilder(TypeRegistry& registry, std::string name, std::string module = "")
        : registry_(registry), info_(registry.define(typeid(T), std::move(name), std::move(module))) {
        if constexpr (kIsObject) {
            info_.hasInstances_ = true;
            // Tells whether an object is a T or derived from it. The pointer form of dynamic_cast
            // gives null on a mismatch where the reference form would throw.
            info_.caster_ = +[](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; };
        }
    }

    ClassInfo& info() { return info_; }

    template <class B> ClassBuilder& base() {
        static_assert(std::is_base_of_v<B, T>, "base<B>() needs a real base class");
        // Classes may register in any order. When B is not known yet, an unnamed record is made so
        // that base_ has an address to hold; this works only if B's own registration later gets
        // the same ClassInfo back from define().
        const ClassInfo* b = registry_.find<B>();
        if (!b) b = &registry_.define(typeid(B), "", ""); // filled in when B registers
        info_.base_ = b;
        return *this;
    }

    // Each call adds one overload to the "New" group, so a class may have several constructors.
    template <class... A> ClassBuilder& constructor() {
        static_assert(kIsObject, "only host objects have constructors");
        Method& m = add(info_.constructors_, "New", true);
        m.params = detail::ParamList<std::tuple<A...>, 0>::make();
        m.invoke = &detail::invokeConstruct<T, A...>;
        m.result = detail::kindOf<T>();
        finish(m);
        // Only the constructor<>() form supplies factory_, the way to make a T without any
        // arguments. A constructor whose parameters are all optional does not set it.
        if constexpr (sizeof...(A) == 0)
            info_.factory_ = +[]() -> std::shared_ptr<Object> { return std::make_shared<T>(); };
        return *this;
    }

    // A constructor that takes its arguments as they come and checks them itself (for classes whose
    // constructor must tell every wrong call apart with its own message).
    ClassBuilder& rawConstructor(detail::RawStaticFn f) {
        static_assert(kIsObject, "only host objects have constructors");
        Method& m = add(info_.constructors_, "New", true);
        // params stays empty and finish() is not called, so there is nothing to check a call
        // against beforehand. The kind in result is a statement for the reference; whether f
        // really returns a T is up to f.
        m.variadic = true;
        m.result = detail::kindOf<T>();
        detail::Callee<detail::RawStaticFn>::store(m.target, f);
        m.invoke = +[](const Method& m, Object*, const Value* args, std::size_t n, Value& out) {
            out = detail::Callee<detail::RawStaticFn>::load(m.target)(args, n);
        };
        return *this;
    }

    // An instance method: a member function, or a function/lambda taking T& or T* first.
    template <class F> ClassBuilder& method(std::string name, F f) {
        static_assert(kIsObject, "static classes have only static members");
        // Methods declared under one name share a group and become overloads in the order of their
        // declaration.
        Method& m = add(group(info_.methods_, name), name, false);
        if constexpr (!detail::isLambda<F> && detail::FnTraits<F>::isMember) {
            using S = detail::FnTraits<F>;
            // Nothing is skipped, since a member function's Args never contain the object; the
            // other branch skips one.
            m.params = detail::ParamList<typename S::Args, 0>::make();
            m.invoke = &detail::invokeMember<T, F>;
            m.result = detail::kindOf<typename S::Result>();
            // The number entry is an addition: invoke is always set as well, and numberInvoke is
            // assigned only when all the parameters and the result qualify.
            if constexpr (detail::AllNumbers<typename S::Args>::value && detail::isNumberResult<typename S::Result>) {
                m.numberInvoke = &detail::numberMember<T, F>;
                m.numberVoid = std::is_void_v<typename S::Result>;
            }
        } else {
            using S = detail::Sig<F>;
            m.params = detail::ParamList<typename S::Args, 1>::make();
            // T is the class being built, so self is cast to it even when the function takes a
            // reference to one of T's bases.
            m.invoke = &detail::invokeSelfFn<T, F>;
            m.result = detail::kindOf<typename S::Result>();
            using Rest = typename detail::DropFirst<typename S::Args>::type;
            if constexpr (detail::AllNumbers<Rest>::value && detail::isNumberResult<typename S::Result>) {
                m.numberInvoke = &detail::numberSelfFn<T, F>;
                m.numberVoid = std::is_void_v<typename S::Result>;
            }
        }
        detail::Callee<F>::store(m.target, f);
        // Must come after params is filled, as minArgs is counted from it.
        finish(m);
        return *this;
    }

    template <class F> ClassBuilder& staticMethod(std::string name, F f) {
        Method& m = add(group(info_.statics_, name), name, true);
        using S = detail::Sig<F>;
        m.params = detail::ParamList<typename S::Args, 0>::make();
        m.invoke = &detail::invokeStatic<F>;
        m.result = detail::kindOf<typename S::Result>();
        if constexpr (detail::AllNumbers<typename S::Args>::value && detail::isNumberResult<typename S::Result>) {
            m.numberInvoke = &detail::numberStatic<F>;
            m.numberVoid = std::is_void_v<typename S::Result>;
        }
        detail::Callee<F>::store(m.target, f);
        finish(m);
        return *this;
    }

    // A method that takes its arguments as they come (any number, any kinds).
    ClassBuilder& rawMethod(std::string name, detail::RawInstanceFn f) {
        Method& m = add(group(info_.methods_, name), name, false);
        // Marks that the call is not to be held to a parameter list; f receives the count and has
        // to check it before it reads args. No result kind is recorded.
        m.variadic = true;
        detail::Callee<detail::RawInstanceFn>::store(m.target, f);
        m.invoke = +[](const Method& m, Object* self, const Value* args, std::size_t n, Value& out) {
            // f gets self as it is, as a plain Object* and without a cast to T, so the null check
            // is made on its behalf.
            if (!self) detail::throwMissingSelf(m);
            out = detail::Callee<detail::RawInstanceFn>::load(m.target)(self, args, n);
        };
        return *this;
    }
    ClassBuilder& rawStaticMethod(std::string name, detail::RawStaticFn f) {
        Method& m = add(group(info_.statics_, name), name, true);
        m.variadic = true;
        detail::Callee<detail::RawStaticFn>::store(m.target, f);
        m.invoke = +[](const Method& m, Object*, const Value* args, std::size_t n, Value& out) {
            out = detail::Callee<detail::RawStaticFn>::load(m.target)(args, n);
        };
        return *this;
    }

    // A data member, readable and writable.
    template <class M, class C> ClassBuilder& field(std::string name, M C::*member) {
        static_assert(kIsObject && std::is_base_of_v<C, T>);
        Property& p = prop(info_.properties_, name, false);
        p.kind = detail::kindOf<M>();
        // One pointer to the member serves reading and writing, so set loads it from p.getter too
        // and p.setter stays unused.
        detail::Callee<M C::*>::store(p.getter, member);
        p.get = +[](const Property& p, Object* self, Value& out) {
            auto mp = detail::Callee<M C::*>::load(p.getter);
            out = ValueTraits<M>::to(static_cast<T*>(self)->*mp);
        };
        // The conversion is finished before the assignment, so a bad value throws and leaves the
        // member as it was.
        p.set = +[](const Property& p, Object* self, const Value& v) {
            auto mp = detail::Callee<M C::*>::load(p.getter);
            static_cast<T*>(self)->*mp = convertProperty<M>(p, v);
        };
        return *this;
    }

    // A property through a getter and an optional setter (member functions, or functions taking T&).
    template <class G> ClassBuilder& property(std::string name, G get) { return property(std::move(name), get, nullptr); }
    // A nullptr setter is recognised by its type at compile time; p.set is then not assigned here.
    // The property's kind comes from the getter, even if the setter takes another type.
    template <class G, class S> ClassBuilder& property(std::string name, G get, S set) {
        static_assert(kIsObject);
        Property& p = prop(info_.properties_, name, false);
        if constexpr (!detail::isLambda<G> && detail::FnTraits<G>::isMember)
            p.kind = detail::kindOf<typename detail::FnTraits<G>::Result>();
        else
            p.kind = detail::kindOf<typename detail::Sig<G>::Result>();
        detail::Callee<G>::store(p.getter, get);
        p.get = +[](const Property& p, Object* self, Value& out) {
            const G& g = detail::Callee<G>::load(p.getter);
            T* obj = static_cast<T*>(self);
            // Two call forms: a member function is called on the object, anything else receives it
            // as T&. The pointer form that method() accepts is not available for properties.
            if constexpr (!detail::isLambda<G> && detail::FnTraits<G>::isMember)
                detail::storeResult<typename detail::FnTraits<G>::Result>(out, (obj->*g)());
            else
                detail::storeResult<typename detail::Sig<G>::Result>(out, g(*obj));
        };
        if constexpr (!std::is_same_v<S, std::nullptr_t>) {
            detail::Callee<S>::store(p.setter, set);
            p.set = +[](const Property& p, Object* self, const Value& v) {
                const S& s = detail::Callee<S>::load(p.setter);
                T* obj = static_cast<T*>(self);
                if constexpr (!detail::isLambda<S> && detail::FnTraits<S>::isMember) {
                    using A = ParamOf<std::tuple_element_t<0, typename detail::FnTraits<S>::Args>>;
                    (obj->*s)(convertProperty<A>(p, v));
                } else {
                    using A = ParamOf<std::tuple_element_t<1, typename detail::Sig<S>::Args>>;
                    // For a plain function or lambda the value is parameter 1, as parameter 0 is
                    // the object. A member setter has its value at index 0.
                    s(*obj, convertProperty<A>(p, v));
                }
            };
        }
        return *this;
    }

    // A static variable, readable and writable.
    template <class V> ClassBuilder& staticField(std::string name, V* var) {
        Property& p = prop(info_.staticProperties_, name, true);
        p.kind = detail::kindOf<V>();
        // Only the address is stored, so var must outlive the registry's record, as a variable
        // with static storage does.
        detail::Callee<V*>::store(p.getter, var);
        p.get = +[](const Property& p, Object*, Value& out) { out = ValueTraits<V>::to(*detail::Callee<V*>::load(p.getter)); };
        p.set = +[](const Property& p, Object*, const Value& v) { *detail::Callee<V*>::load(p.getter) = convertProperty<V>(p, v); };
        return *this;
    }

    template <class G> ClassBuilder& staticProperty(std::string name, G get) {
        return staticProperty(std::move(name), get, nullptr);
    }
    template <class G, class S> ClassBuilder& staticProperty(std::string name, G get, S set) {
        Property& p = prop(info_.staticProperties_, name, true);
        p.kind = detail::kindOf<typename detail::Sig<G>::Result>();
        detail::Callee<G>::store(p.getter, get);
        p.get = +[](const Property& p, Object*, Value& out) {
            detail::storeResult<typename detail::Sig<G>::Result>(out, detail::Callee<G>::load(p.getter)());
        };
        if constexpr (!std::is_same_v<S, std::nullptr_t>) {
            detail::Callee<S>::store(p.setter, set);
            // Without an object the value is the setter's parameter 0. The setter runs only if the
            // conversion succeeded.
            p.set = +[](const Property& p, Object*, const Value& v) {
                using A = ParamOf<std::tuple_element_t<0, typename detail::Sig<S>::Args>>;
                detail::Callee<S>::load(p.setter)(convertProperty<A>(p, v));
            };
        }
        return *this;
    }

    // A read-only static constant (enum members, key codes).
    ClassBuilder& constant(std::string name, Value value) {
        Property& p = prop(info_.staticProperties_, name, true);
        // The kind has to be read here, before the value is moved away below.
        p.kind = {value.isNumber() ? "number" : value.kindName(), nullptr};
        p.isConstant = true;
        // Each Value is allocated on its own so that its address stays the same when the vector
        // grows; the getter slot keeps that address. The slot cannot be relied on to hold the
        // Value itself, as Callee takes only small, trivially copyable types.
        constants().push_back(std::make_unique<Value>(std::move(value)));
        const Value* stored = constants().back().get();
        detail::Callee<const Value*>::store(p.getter, stored);
        p.get = +[](const Property& p, Object*, Value& out) { out = *detail::Callee<const Value*>::load(p.getter); };
        return *this;
    }

    // The boot binding pass leaves the class out: scripts reach it only through the run-time reflection route,
    // and prefabs and host code through the registry.
    ClassBuilder& reflectionOnly() {
        info_.boundAtBoot_ = false;
        return *this;
    }

    // Not bound by the boot pass: the class is bound in a script's state when a script first asks for it by
    // name. For classes scripts rarely use, so that their members cost nothing until then.
    ClassBuilder& onFirstUse() {
        info_.boundAtBoot_ = false;
        // Both flags are needed: with boundAtBoot_ false alone, the class would be as
        // reflectionOnly() leaves it.
        info_.boundOnFirstUse_ = true;
        return *this;
    }

    // Leaves an instance property (declared before) out of what a copy of the object takes over.
    ClassBuilder& notCopied(const std::string& name) {
        // Looks only among T's own instance properties, so a property declared on a base class is
        // not found and throws, as does one declared later in the chain.
        auto it = info_.properties_.find(name);
        if (it == info_.properties_.end())
            throw Error("notCopied: '" + info_.fullName() + "' has no property '" + name + "' (declare it first)");
        it->second.copied = false;
        return *this;
    }

    // Marks the class as an enum: its constants are its members.
    ClassBuilder& asEnum() {
        info_.isEnum_ = true;
        return *this;
    }

private:
    // Rewords a conversion failure to name the property, as in "bad value for 'Class.name'
    // (reason)". The owner's name is only looked up when a conversion fails.
    template <class V> static V convertProperty(const Property& p, const Value& v) {
        try {
            return ValueTraits<V>::from(v);
        } catch (const Error& e) {
            throw Error("bad value for '" + p.owner->fullName() + "." + p.name + "' (" + e.what() + ")");
        }
    }

    // One list for each T, made on first use and therefore ready even when registration runs
    // during static initialization. Entries must not be removed, since getter slots point at them.
    static std::vector<std::unique_ptr<Value>>& constants() {
        static std::vector<std::unique_ptr<Value>> values;
        return values;
    }

    MethodGroup& group(StringMap<MethodGroup>& map, const std::string& name) {
        auto [it, inserted] = map.try_emplace(name);
        if (inserted) it->second.name = name;
        return it->second;
    }
    Method& add(MethodGroup& g, std::string name, bool isStatic) {
        // Needed for the constructors, whose group does not come from group() and gets its name
        // "New" here. The copy must precede the move of name below.
        g.name = name;
        auto m = std::make_unique<Method>();
        m->name = std::move(name);
        m->owner = &info_;
        m->isStatic = isStatic;
        // The overloads are held by pointer, so the reference returned stays good when further
        // overloads make the vector grow.
        g.overloads.push_back(std::move(m));
        return *g.overloads.back();
    }
    static void finish(Method& m) {
        // Counts back over the optional parameters at the end only. (int, optional, optional) goes
        // from 3 to 1, while (optional, int) stays at 2, because a required parameter follows the
        // optional one.
        std::size_t min = m.params.size();
        while (min > 0 && m.params[min - 1].optional) --min;
        m.minArgs = min;
    }
    Property& prop(StringMap<Property>& map, const std::string& name, bool isStatic) {
        // Finds or creates the record, so a name declared twice shares one Property, and whatever
        // the second declaration does not write keeps its earlier value.
        Property& p = map[name];
        p.name = name;
        p.owner = &info_;
        p.isStatic = isStatic;
        return p;
    }

    TypeRegistry& registry_;
    ClassInfo& info_;
};

} // namespace hearth::core
