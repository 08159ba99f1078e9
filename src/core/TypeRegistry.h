#pragma once
// The type registry: one entry per host class that scripts or prefabs may reach, with its base class,
// constructors, overloaded methods, fields, properties, static members and constants. Invokers work over
// arrays of values and know nothing of Lua; the bridge, the prefab loader and tests all go through them.
//
// Classes register from their own source files (see Registration and ClassBuilder.h); the registry runs the
// pending registrations the first time it is asked for, so there is no static-initialisation-order trap.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "core/Value.h"

namespace hearth::core {

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <class T> using StringMap = std::unordered_map<std::string, T, StringHash, std::equal_to<>>;

class ClassInfo;
struct Method;
struct Property;

// How well a value fits a parameter: 0 not at all, 1 after a conversion, 2 exactly.
using MatchFn = int (*)(const Value&);

struct ParamType {
    MatchFn match = nullptr;
    const char* expected = "value"; // for error messages: "number", "string", "SceneObject", ...
    bool optional = false;          // may be left out (std::optional, trailing defaults)
    const std::type_info* objectType = nullptr; // a host object parameter: its C++ type (see KindInfo)
};

// What a member gives (a result, a property's value), for the API reference: the kind's name as error
// messages use it ("nil" for nothing, "number", "object", ...) and, for host objects, their C++ type, which
// the registry turns into a class name.
struct KindInfo {
    const char* name = "value";
    const std::type_info* objectType = nullptr;
};

// Calls a method: self is null for static methods and constructors; the result goes to `out`.
using InvokeFn = void (*)(const Method& m, Object* self, const Value* args, std::size_t count, Value& out);
using GetFn = void (*)(const Property& p, Object* self, Value& out);
// The same call for members whose parameters are all numbers and whose result is a number a double holds
// exactly (or nothing): plain doubles in and out, converted exactly as the value path converts them.
using NumberInvokeFn = double (*)(const Method& m, Object* self, const double* args);
using SetFn = void (*)(const Property& p, Object* self, const Value& value);

struct Method {
    std::string name;
    const ClassInfo* owner = nullptr;
    bool isStatic = false;
    std::vector<ParamType> params;
    std::size_t minArgs = 0;
    bool variadic = false; // takes any number of further arguments (raw methods)
    InvokeFn invoke = nullptr;
    // Set by the builder for all-number signatures (null otherwise): a shortcut the script bridge takes so
    // that hot numeric calls skip building values. `numberVoid`: the member returns nothing.
    NumberInvokeFn numberInvoke = nullptr;
    bool numberVoid = false;
    KindInfo result; // what the call gives (raw methods: any value)
    alignas(std::max_align_t) unsigned char target[32] = {}; // the bound function, stored by the builder

    // "Class.Method" for error messages.
    std::string qualifiedName() const;
    // The match score for these arguments, or -1 when they do not fit.
    int score(const Value* args, std::size_t count) const;
};

// All overloads of one name. Choosing one: by argument count, then by how well the value kinds fit.
struct MethodGroup {
    std::string name;
    std::vector<std::unique_ptr<Method>> overloads;

    const Method& choose(const Value* args, std::size_t count) const; // throws core::Error when none fits
    // Chooses, checks and calls. Conversion errors name the argument: "bad argument #2 to 'C.M' (...)".
    Value call(Object* self, const Value* args, std::size_t count) const;
    Value call(Object* self, const Values& args) const { return call(self, args.data(), args.size()); }
};

struct Property {
    std::string name;
    const ClassInfo* owner = nullptr;
    bool isStatic = false;
    GetFn get = nullptr;
    SetFn set = nullptr; // null: read-only
    // Whether a copy of the object (Instantiate) takes this value over; off for run-time state that belongs
    // to the one object, such as a script component's table.
    bool copied = true;
    KindInfo kind;           // the value's kind
    bool isConstant = false; // a fixed value (ClassBuilder::constant): reading it runs no code
    alignas(std::max_align_t) unsigned char getter[32] = {};
    alignas(std::max_align_t) unsigned char setter[32] = {};

    Value read(Object* self) const;
    void write(Object* self, const Value& value) const; // throws core::Error when read-only or mistyped
};

class ClassInfo {
public:
    ClassInfo(std::type_index type, std::string name, std::string module);

    const std::string& name() const { return name_; }
    const std::string& module() const { return module_; }
    // "Engine.SceneObject", or the plain name for classes outside a module table.
    const std::string& fullName() const { return fullName_; }
    std::type_index type() const { return type_; }
    const ClassInfo* base() const { return base_; }
    bool isA(const ClassInfo* other) const;
    bool isEnum() const { return isEnum_; }
    bool hasInstances() const { return hasInstances_; }
    // Whether the boot binding pass exposes the class to scripts by name. Classes registered only for prefabs
    // and for the run-time reflection route say no (ClassBuilder::reflectionOnly()).
    bool boundAtBoot() const { return boundAtBoot_; }
    // Left out of the boot pass but reachable by name: the class table and its members are made in a script's
    // state the first time a script asks for the class (indexing its module table, or ClassType(name))
    // (ClassBuilder::onFirstUse()).
    bool boundOnFirstUse() const { return boundOnFirstUse_; }

    // Lookups walk the base classes; they return nullptr on a miss.
    const MethodGroup* findMethod(std::string_view name) const;
    const MethodGroup* findStatic(std::string_view name) const;
    const Property* findProperty(std::string_view name) const;
    const Property* findStaticProperty(std::string_view name) const;
    const MethodGroup* constructors() const { return constructors_.overloads.empty() ? nullptr : &constructors_; }

    // Members declared on this class itself (not its bases), in no particular order.
    const StringMap<MethodGroup>& methods() const { return methods_; }
    const StringMap<MethodGroup>& statics() const { return statics_; }
    const StringMap<Property>& properties() const { return properties_; }
    const StringMap<Property>& staticProperties() const { return staticProperties_; }

    // Creates an instance through the constructor that fits the arguments.
    Value construct(const Value* args, std::size_t count) const;
    Value construct(const Values& args) const { return construct(args.data(), args.size()); }
    // Creates an instance through the constructor without arguments and hands over ownership; null when the
    // class has none. Engine-owned objects (components) are made this way: a value would hold them only
    // weakly, so the new object would be gone before its owner could adopt it.
    std::shared_ptr<Object> create() const { return factory_ ? factory_() : nullptr; }
    bool canCreate() const { return factory_ != nullptr; }

    // Tests whether an object is an instance of this class (its C++ type or a subclass).
    bool isInstance(const Object& object) const { return caster_ && caster_(object); }

    // A slot where the script bridge keeps its per-class data (metatable reference); opaque to core.
    mutable void* bridgeData = nullptr;

private:
    friend class TypeRegistry;
    template <class T> friend class ClassBuilder;

    std::type_index type_;
    std::string name_, module_, fullName_;
    const ClassInfo* base_ = nullptr;
    bool isEnum_ = false;
    bool hasInstances_ = false;
    bool boundAtBoot_ = true;
    bool boundOnFirstUse_ = false;
    int depth_ = 0;
    bool (*caster_)(const Object&) = nullptr;
    std::shared_ptr<Object> (*factory_)() = nullptr;
    StringMap<MethodGroup> methods_, statics_;
    StringMap<Property> properties_, staticProperties_;
    MethodGroup constructors_;
};

class TypeRegistry {
public:
    // The process-wide registry; runs registrations that are still pending.
    static TypeRegistry& instance();

    // Creates the entry for a C++ type, or returns the existing one (a second registration adds members).
    ClassInfo& define(std::type_index type, std::string name, std::string module);

    // By full name ("Engine.SceneObject") or, when unambiguous, by plain name ("SceneObject").
    const ClassInfo* find(std::string_view name) const;
    const ClassInfo* find(std::type_index type) const;
    template <class T> const ClassInfo* find() const { return find(std::type_index(typeid(T))); }
    // The registered class of an object's dynamic type, or of its nearest registered base.
    const ClassInfo* findDynamic(const Object& object) const;

    std::vector<const ClassInfo*> classes() const;

    using RegisterFn = void (*)(TypeRegistry&);
    // Queues a registration; the registry runs it the next time instance() is called.
    static void enqueue(RegisterFn fn);

private:
    TypeRegistry() = default;
    void runPending();

    std::vector<std::unique_ptr<ClassInfo>> classes_;
    std::unordered_map<std::type_index, ClassInfo*> byType_;
    StringMap<ClassInfo*> byFullName_;
    StringMap<std::vector<ClassInfo*>> byName_;
    mutable std::unordered_map<std::type_index, const ClassInfo*> dynamicCache_;
};

// A registration that runs from a static initialiser in the class's own source file:
//     static const core::Registration registration([](core::TypeRegistry& r) { ClassBuilder<X>(r, "X")...; });
struct Registration {
    explicit Registration(TypeRegistry::RegisterFn fn) { TypeRegistry::enqueue(fn); }
};

} // namespace hearth::core
