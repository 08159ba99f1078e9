/*
 * Collects class registrations, runs them when the registry is next asked for, and then answers
 * lookups by name, C++ type or live object. Calls on a method group pass through choose(), which
 * scores the overloads against the arguments, and then through the chosen method's invoker. An
 * entry may exist without a name, created as another class's base before its own registration;
 * lookups and listings skip it until define() names it.
 */
#include "core/TypeRegistry.h"

#include "core/ClassBuilder.h"
#include "core/Error.h"

namespace hearth::core {

namespace {
// A local static is built on first use, so a static initialiser in any source file can queue here,
// whatever order they run in.
std::vector<TypeRegistry::RegisterFn>& pending() {
    static std::vector<TypeRegistry::RegisterFn> fns;
    return fns;
}
} // namespace

void throwExpected(const char* expected, const Value& got) {
    // A reference whose object is gone gets its own message, since its type is not the problem.
    if (got.isObject() && got.asObject() == nullptr && got.objectRef().isMissing())
        throw Error("object was destroyed");
    std::string gotName = got.kindName();
    if (got.isNumber()) gotName = "number";
    if (const Object* o = got.asObject())
        if (const ClassInfo* c = o->hostClass()) gotName = c->fullName();
    throw Error(std::string(expected) + " expected, got " + gotName);
}

const char* classNameFor(std::type_index type) {
    const ClassInfo* c = TypeRegistry::instance().find(type);
    // The pointer leads into the entry's own string, which lasts because the registry is never
    // destroyed.
    return c && !c->name().empty() ? c->fullName().c_str() : "object";
}

namespace detail {
void throwBadArgument(const Method& m, std::size_t index, const char* message) {
    throw Error("bad argument #" + std::to_string(index) + " to '" + m.qualifiedName() + "' (" + message + ")");
}
void throwMissingSelf(const Method& m) {
    throw Error("'" + m.qualifiedName() + "' is an instance method: call it with ':' on an object");
}
void throwReadOnly(const Property& p) {
    throw Error("'" + p.owner->fullName() + "." + p.name + "' is read-only");
}
} // namespace detail

std::string Method::qualifiedName() const { return owner ? owner->fullName() + "." + name : name; }

int Method::score(const Value* args, std::size_t count) const {
    // The lowest score that still fits: a fixed overload that matches at least one argument wins
    // over a variadic one.
    if (variadic) return 0;
    if (count < minArgs || count > params.size()) return -1;
    int total = 0;
    // Only arguments actually given count. One exact and one converted argument score 2 + 1 = 3; a
    // single misfit rejects the overload.
    for (std::size_t i = 0; i < count; ++i) {
        const int s = params[i].match(args[i]);
        if (s == 0) return -1;
        total += s;
    }
    return total;
}

const Method& MethodGroup::choose(const Value* args, std::size_t count) const {
    // A sole overload is returned unscored, so unsuitable arguments are left for its invoker to
    // deal with.
    if (overloads.size() == 1) return *overloads.front();
    const Method* best = nullptr;
    int bestScore = -1;
    for (const auto& m : overloads) {
        const int s = m->score(args, count);
        // Strictly greater, so the overload registered first wins a tie, and a score of -1 is
        // never chosen.
        if (s > bestScore) {
            best = m.get();
            bestScore = s;
        }
    }
    if (best) return *best;
    std::string kinds;
    for (std::size_t i = 0; i < count; ++i) {
        if (i) kinds += ", ";
        kinds += args[i].isNumber() ? "number" : args[i].kindName();
    }
    throw Error("no overload of '" + overloads.front()->qualifiedName() + "' takes (" + kinds + ")");
}

Value MethodGroup::call(Object* self, const Value* args, std::size_t count) const {
    const Method& m = choose(args, count);
    // Only a sole overload can get here with too many arguments, as scoring rejects them: two
    // parameters and five values pass on the first two.
    if (!m.variadic && count > m.params.size() && overloads.size() == 1) {
        // Extra arguments are ignored, as a script function would ignore them.
        count = m.params.size();
    }
    Value out;
    m.invoke(m, self, args, count, out);
    return out;
}

Value Property::read(Object* self) const {
    Value out;
    get(*this, self, out);
    return out;
}

void Property::write(Object* self, const Value& value) const {
    if (!set) detail::throwReadOnly(*this);
    set(*this, self, value);
}

ClassInfo::ClassInfo(std::type_index type, std::string name, std::string module)
    : type_(type), name_(std::move(name)), module_(std::move(module)) {
    fullName_ = module_.empty() ? name_ : module_ + "." + name_;
}

bool ClassInfo::isA(const ClassInfo* other) const {
    // A class counts as its own ancestor; a null argument gives false.
    for (const ClassInfo* c = this; c; c = c->base_)
        if (c == other) return true;
    return false;
}

// One walk serves all four member maps. The nearest class that has the name wins, so a derived
// class's method group hides the base's overloads of that name rather than joining them.
template <class Map> static auto* lookup(const ClassInfo* c, const Map& (ClassInfo::*map)() const, std::string_view name) {
    for (; c; c = c->base()) {
        const Map& m = (c->*map)();
        if (auto it = m.find(name); it != m.end()) return &it->second;
    }
    return static_cast<const typename Map::mapped_type*>(nullptr);
}

const MethodGroup* ClassInfo::findMethod(std::string_view name) const { return lookup(this, &ClassInfo::methods, name); }
const MethodGroup* ClassInfo::findStatic(std::string_view name) const { return lookup(this, &ClassInfo::statics, name); }
const Property* ClassInfo::findProperty(std::string_view name) const { return lookup(this, &ClassInfo::properties, name); }
const Property* ClassInfo::findStaticProperty(std::string_view name) const {
    return lookup(this, &ClassInfo::staticProperties, name);
}

Value ClassInfo::construct(const Value* args, std::size_t count) const {
    // Constructors are not looked up along the base chain, unlike methods and properties.
    if (constructors_.overloads.empty()) throw Error("'" + fullName_ + "' has no constructor");
    return constructors_.call(nullptr, args, count);
}

TypeRegistry& TypeRegistry::instance() {
    // Never destroyed: objects and states that live until exit look their classes up to the very end.
    static TypeRegistry* registry = new TypeRegistry;
    // Checked on every call, so registrations queued after the first use are picked up as well.
    if (!pending().empty()) registry->runPending();
    return *registry;
}

void TypeRegistry::enqueue(RegisterFn fn) { pending().push_back(fn); }

void TypeRegistry::runPending() {
    // A registration may itself enqueue more (rare); take the list first.
    while (!pending().empty()) {
        std::vector<RegisterFn> fns;
        // With the list emptied before the loop, a registration can call instance() without
        // running this batch again, and enqueue() cannot disturb the iteration.
        fns.swap(pending());
        for (RegisterFn fn : fns) fn(*this);
    }
    // Depth along the base chain, for picking the most derived class of an object.
    for (auto& c : classes_) {
        // Counts the bases above: a root class gets 0, its grandchild 2. All classes are recounted
        // after each batch.
        int d = 0;
        for (const ClassInfo* b = c->base_; b; b = b->base_) ++d;
        c->depth_ = d;
    }
    // Earlier answers, misses included, may be outdated now that there are more classes.
    dynamicCache_.clear();
}

ClassInfo& TypeRegistry::define(std::type_index type, std::string name, std::string module) {
    if (auto it = byType_.find(type); it != byType_.end()) {
        ClassInfo& c = *it->second;
        // Only a nameless entry takes the given name; for a named one the new name and module are
        // ignored.
        if (c.name_.empty() && !name.empty()) {
            // Created early as someone's base: give it its name now.
            c.name_ = std::move(name);
            c.module_ = std::move(module);
            c.fullName_ = c.module_.empty() ? c.name_ : c.module_ + "." + c.name_;
            byFullName_[c.fullName_] = &c;
            byName_[c.name_].push_back(&c);
        }
        return c;
    }
    // Held by pointer so that entries stay put when the vector grows; the maps and base links keep
    // their addresses.
    classes_.push_back(std::make_unique<ClassInfo>(type, std::move(name), std::move(module)));
    ClassInfo& c = *classes_.back();
    byType_[type] = &c;
    if (!c.name_.empty()) {
        byFullName_[c.fullName_] = &c;
        byName_[c.name_].push_back(&c);
    }
    return c;
}

const ClassInfo* TypeRegistry::find(std::string_view name) const {
    if (auto it = byFullName_.find(name); it != byFullName_.end()) return it->second;
    // With A.Node and B.Node registered, plain "Node" finds neither. A class without a module is
    // found above even if others share its name, because its full name is the plain one.
    if (auto it = byName_.find(name); it != byName_.end() && it->second.size() == 1) return it->second.front();
    return nullptr;
}

const ClassInfo* TypeRegistry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() || it->second->name_.empty() ? nullptr : it->second;
}

const ClassInfo* TypeRegistry::findDynamic(const Object& object) const {
    // typeid of a reference to a polymorphic object gives its run-time type, not Object.
    const std::type_index type(typeid(object));
    if (auto it = dynamicCache_.find(type); it != dynamicCache_.end()) return it->second;
    const ClassInfo* found = find(type);
    if (!found) {
        // An unregistered subclass: the deepest registered class it is an instance of.
        for (const auto& c : classes_)
            if (!c->name_.empty() && c->isInstance(object) && (!found || c->depth_ > found->depth_)) found = c.get();
    }
    // A null result is stored too, so the scan runs once per type until the cache is next cleared.
    dynamicCache_[type] = found;
    return found;
}

std::vector<const ClassInfo*> TypeRegistry::classes() const {
    std::vector<const ClassInfo*> out;
    // Entries come out in the order they were created.
    for (const auto& c : classes_)
        if (!c->name_.empty()) out.push_back(c.get());
    return out;
}

} // namespace hearth::core
