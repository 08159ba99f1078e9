/*
 * Builds script classes from the type registry on demand and carries out the calls made on them.
 * Indexing the global Cs runs its __index member, which has RegisterClass fill a class table and
 * then pushes that table. During a call, TryCatch::Run sets TryCatch::L and clears TryCatch::ret;
 * the work function then checks self, converts arguments through LuaToParams, readParams or the V
 * readers, and returns results through Out, which counts them in ret. Bad input is thrown as
 * core::Error for Run to turn into a Lua error. Register has to run first, because it stores the
 * Lua state that class building needs.
 */
#include "host/reflection/ManualWrap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "bridge/ArgBuffer.h"
#include "engine/object/Component.h"
#include "engine/scene/SceneObject.h"
#include "host/HostServices.h"
#include "host/reflection/ManualMembers.h"

namespace hearth::host {

namespace {

using bridge::ManualBinding;
using Kind = ManualBinding::Kind;

std::string kindName(Kind k) {
    switch (k) {
    case Kind::None: return "no value";
    case Kind::Nil: return "nil";
    case Kind::Bool: return "boolean";
    case Kind::Number: return "number";
    case Kind::String: return "string";
    case Kind::Table: return "table";
    case Kind::Function: return "function";
    case Kind::Object: return "object";
    default: return "userdata";
    }
}

// Reads TryCatch::L without a null check, so callers go through current() first.
[[noreturn]] void wrongType(int pos, const char* expected) {
    throw core::Error("argument " + std::to_string(pos) + ": " + expected + " expected, got " +
                      kindName(ManualBinding::kind(TryCatch::L, pos)));
}

lua_State* current() {
    if (TryCatch::L == nullptr) throw core::Error("no script call in progress");
    return TryCatch::L;
}

// A marker's number, truncated toward zero and checked against the range of T.
template <class T> core::Value integer(lua_State* L, const char* marker) {
    if (ManualBinding::kind(L, -1) != Kind::Number)
        throw core::Error(std::string("marker '") + marker + "' needs a number, got " + kindName(ManualBinding::kind(L, -1)));
    // Truncation comes before the range check: for byte, 255.9 becomes 255 and passes, 256 is
    // refused, and -0.5 counts as 0. NaN fails both comparisons, so the negated test rejects it as
    // well.
    const double d = std::trunc(ManualBinding::toNumber(L, -1));
    if (!(d >= static_cast<double>(std::numeric_limits<T>::min()) && d <= static_cast<double>(std::numeric_limits<T>::max())))
        throw core::Error(std::string("marker '") + marker + "': " + ManualBinding::toString(L, -1) + " is out of range");
    return core::Value(static_cast<T>(d));
}

std::string text(lua_State* L, const char* marker) {
    if (ManualBinding::kind(L, -1) != Kind::String && ManualBinding::kind(L, -1) != Kind::Number)
        throw core::Error(std::string("marker '") + marker + "' needs a string, got " + kindName(ManualBinding::kind(L, -1)));
    return ManualBinding::toString(L, -1);
}

// Converters find their value at stack index -1; the "()" and "[]" entries also read the marker
// text at -2. The "[]" entry calls paramMap() only when it runs, because calling it while this map
// is being built would re-enter the initialisation of paramMap's static.
std::unordered_map<std::string, ManualWrap::LuaToParamFunc> makeParamMap() {
    std::unordered_map<std::string, ManualWrap::LuaToParamFunc> m;
    m["int"] = [](lua_State* L) { return integer<std::int32_t>(L, "int"); };
    m["uint"] = [](lua_State* L) { return integer<std::uint32_t>(L, "uint"); };
    m["short"] = [](lua_State* L) { return integer<std::int16_t>(L, "short"); };
    m["ushort"] = [](lua_State* L) { return integer<std::uint16_t>(L, "ushort"); };
    m["long"] = [](lua_State* L) { return integer<std::int64_t>(L, "long"); };
    m["ulong"] = [](lua_State* L) { return integer<std::uint64_t>(L, "ulong"); };
    m["byte"] = [](lua_State* L) { return integer<std::uint8_t>(L, "byte"); };
    m["double"] = [](lua_State* L) {
        if (ManualBinding::kind(L, -1) != Kind::Number) throw core::Error("marker 'double' needs a number");
        return core::Value(ManualBinding::toNumber(L, -1));
    };
    m["float"] = [](lua_State* L) {
        if (ManualBinding::kind(L, -1) != Kind::Number) throw core::Error("marker 'float' needs a number");
        return core::Value(static_cast<float>(ManualBinding::toNumber(L, -1)));
    };
    m["byteBuffer"] = [](lua_State* L) { return core::Value::bytes(text(L, "byteBuffer")); };
    m["LuaByteBuffer"] = [](lua_State* L) { return core::Value::bytes(text(L, "LuaByteBuffer")); };
    m["charBuffer"] = [](lua_State* L) {
        core::Values chars;
        // One 16-bit element per byte, without decoding: a two-byte UTF-8 character gives two
        // elements. Reading as unsigned char keeps byte 0xE9 at 233; a signed char would wrap to
        // 65513.
        for (unsigned char c : text(L, "charBuffer")) chars.emplace_back(static_cast<std::uint16_t>(c));
        return core::Value(std::move(chars));
    };
    m["stringArray"] = [](lua_State* L) {
        if (ManualBinding::kind(L, -1) != Kind::Table) throw core::Error("marker 'stringArray' needs a table");
        core::Values out;
        for (std::string& s : ManualBinding::stringElements(L, -1)) out.emplace_back(std::move(s));
        return core::Value(std::move(out));
    };
    // "Name()": a host callback made from the script function.
    m["()"] = [](lua_State* L) {
        if (ManualBinding::kind(L, -1) != Kind::Function)
            throw core::Error("marker '" + ManualBinding::toString(L, -2) + "' needs a function, got " +
                              kindName(ManualBinding::kind(L, -1)));
        return ManualBinding::value(L, -1);
    };
    // "Type[]": a typed array; the element type is a full type name, or one of the number markers.
    m["[]"] = [](lua_State* L) {
        const std::string marker = ManualBinding::toString(L, -2);
        // Cuts the two bracket characters: "int[]" leaves "int", which is looked up among the
        // markers before it is tried as a type name.
        const std::string element = marker.substr(0, marker.size() - 2);
        if (ManualBinding::kind(L, -1) != Kind::Table) throw core::Error("marker '" + marker + "' needs a table");
        const auto& params = ManualWrap::paramMap();
        const auto number = params.find(element);
        const core::ClassInfo* cls = nullptr;
        // The two suffix entries are kept out as element converters because they read a marker at
        // -2, where the table itself sits during the loop below. Such a name goes to the type
        // lookup instead.
        if (number == params.end() || element == "[]" || element == "()") {
            cls = ManualWrap::GetType(element);
            if (cls == nullptr) throw core::Error("marker '" + marker + "': no type named '" + element + "'");
        }
        core::Values out;
        // The index must be absolute, since pushing an element would make -1 refer to that element
        // and no longer to the table.
        const int table = ManualBinding::absolute(L, -1);
        const int n = ManualBinding::length(L, table);
        for (int i = 1; i <= n; ++i) {
            if (cls == nullptr) {
                ManualBinding::pushElement(L, table, i);
                // Removes the element after its conversion, also when the converter throws, so the
                // next round and the caller find the stack as it was.
                struct Pop {
                    lua_State* L;
                    ~Pop() { ManualBinding::pop(L, 1); }
                } pop{L};
                out.push_back(number->second(L));
                continue;
            }
            core::Value v = ManualBinding::element(L, table, i);
            core::Object* o = v.asObject();
            // One bad element fails the whole array: an element that yields no object is refused
            // just like an object of another class. Subclass instances are meant to pass through
            // isInstance.
            if (o == nullptr || !cls->isInstance(*o))
                throw core::Error("marker '" + marker + "': element " + std::to_string(i) + " is no " + cls->fullName());
            out.push_back(std::move(v));
        }
        return core::Value(std::move(out));
    };
    return m;
}

// Reads Self for a run-time member of `cls`: it must be a living instance of that class.
core::Object* instanceSelf(const core::ClassInfo& cls, const std::string& member) {
    lua_State* L = current();
    const core::ClassInfo* actual = ManualBinding::objectClass(L, 1);
    // The class test comes first, so a wrong self is never handed on. A null result here has two
    // causes, a destroyed object or a wrong self, and the checks below tell them apart; calling
    // with '.' puts the first real argument in self's place and ends in the second error.
    core::Object* o = actual != nullptr && actual->isA(&cls) ? ManualBinding::object(L, 1) : nullptr;
    if (o != nullptr) return o;
    if (ManualBinding::isDestroyedObject(L, 1)) throw core::Error("object was destroyed");
    throw core::Error("'" + member + "' needs a " + cls.fullName() + " as self, got " +
                      (actual != nullptr ? actual->fullName() : kindName(ManualBinding::kind(L, 1))) +
                      "; call methods with ':'");
}

// The reference may point into args. Callers pass a temporary, which lives until the end of the
// full call expression, so use the result there and don't store it.
const core::Value& onlyValue(const std::optional<core::Values>& args) {
    static const core::Value nil;
    return args && !args->empty() ? args->front() : nil;
}

} // namespace

std::unordered_map<std::string, ManualWrap::LuaToParamFunc>& ManualWrap::paramMap() {
    static std::unordered_map<std::string, LuaToParamFunc> m = makeParamMap();
    return m;
}

// The state is stored before BeginClass, which throws without it. Cs itself is opened with no
// class type, so its member carries a null type.
void ManualWrap::Register(lua_State* L) {
    lua = L;
    BeginClass(nullptr, "Cs");
    RegFunction("__index", [](TryCatchInfo&) {
        lua_State* state = current();
        const std::string key = ManualBinding::toString(state, 2);
        RegisterClass(key);
        // The helper's return value is added to ret because Run reports ret to Lua as the number
        // of results.
        TryCatch::ret += ManualBinding::pushGlobalCached(state, 1, 2, "Cs_" + key);
    }, true);
    EndClass();
    ManualMembers::Register();
}

const core::ClassInfo* ManualWrap::GetType(const std::string& typeName) {
    if (auto it = map.find(typeName); it != map.end()) return it->second;
    const core::ClassInfo* info = core::TypeRegistry::instance().find(typeName);
    map.emplace(typeName, info);
    return info;
}

// Underscores become dots only for the registry lookup: "Game_Hero" searches for "Game.Hero",
// while the table is called "Cs_Game_Hero". An unknown name returns without creating anything.
// Each function and accessor takes one entry point from the fixed table: a class with 3 method
// names and 2 read-write properties uses 2 + 3 + 4 + 1 = 10.
void ManualWrap::RegisterClass(const std::string& name) {
    std::string typeName = name;
    std::replace(typeName.begin(), typeName.end(), '_', '.');
    const core::ClassInfo* info = GetType(typeName);
    if (info == nullptr) return;
    HostServices::Log("register class " + name);
    BeginClass(info, "Cs_" + name);
    // Closes the class on every way out, including a throw when no entry point is left. It is
    // declared after BeginClass so that a failed opening is not closed.
    struct Closer {
        ~Closer() { EndClass(); }
    } closer;
    RegFunction("__call", ManualFunction_Call, true);
    RegFunction("New", ManualFunction_Call, true);

    // Methods, instance and static, by name; a name registers once whatever its overloads.
    struct Entry {
        std::string name;
        const core::MethodGroup* group;
        bool isStatic;
    };
    std::vector<Entry> methods;
    for (const auto& [n, g] : info->methods()) methods.push_back({n, &g, false});
    for (const auto& [n, g] : info->statics()) methods.push_back({n, &g, true});
    // Sorting puts equal names side by side with the instance group first, as false sorts before
    // true. The loop below keeps the first of each name, so an instance method wins over a static
    // one of the same name.
    std::sort(methods.begin(), methods.end(), [](const Entry& a, const Entry& b) {
        return a.name != b.name ? a.name < b.name : a.isStatic < b.isStatic;
    });
    std::string last;
    for (const Entry& e : methods) {
        if (e.name == last) continue;
        last = e.name;
        // The work functions keep pointers to registry entries and live as long as the process, so
        // those entries must stay where they are.
        const core::MethodGroup* group = e.group;
        const std::string qualified = "Cs_" + name + "." + e.name;
        // Static calls take their arguments from position 1. Instance calls have self there and
        // start at 2; self is checked before any argument is converted.
        if (e.isStatic)
            RegFunction(e.name, [group](TryCatchInfo&) { callGroup(*group, nullptr, 1); }, true);
        else
            RegFunction(e.name, [group, info, qualified](TryCatchInfo&) {
                callGroup(*group, instanceSelf(*info, qualified), 2);
            }, false);
    }

    struct Prop {
        std::string name;
        const core::Property* p;
        bool isStatic;
    };
    std::vector<Prop> props;
    for (const auto& [n, p] : info->properties()) props.push_back({n, &p, false});
    for (const auto& [n, p] : info->staticProperties()) props.push_back({n, &p, true});
    std::sort(props.begin(), props.end(), [](const Prop& a, const Prop& b) { return a.name < b.name; });
    for (const Prop& e : props) {
        const core::Property* p = e.p;
        const std::string qualified = "Cs_" + name + "." + e.name;
        ManualFunction get, set;
        if (p->get != nullptr)
            get = e.isStatic ? ManualFunction([p](TryCatchInfo&) { Out(p->read(nullptr)); })
                             : ManualFunction([p, info, qualified](TryCatchInfo&) { Out(p->read(instanceSelf(*info, qualified))); });
        // The new value is the last argument whether or not self comes before it, so reading from
        // ArgsCount() yields just that one. With no arguments, nil is written.
        if (p->set != nullptr)
            set = e.isStatic ? ManualFunction([p](TryCatchInfo&) { p->write(nullptr, onlyValue(LuaToParams(ArgsCount()))); })
                             : ManualFunction([p, info, qualified](TryCatchInfo&) {
                                   p->write(instanceSelf(*info, qualified), onlyValue(LuaToParams(ArgsCount())));
                               });
        RegVar(e.name, std::move(get), std::move(set), e.isStatic);
    }

    const std::string fullName = info->fullName();
    RegFunction("__tostring", [fullName](TryCatchInfo&) { Out(core::Value(fullName)); }, true);
}

// open_ and classType hold one class at a time, so a class must be closed before the next is
// opened. Members made in between take their type from classType.
void ManualWrap::BeginClass(const core::ClassInfo* type, const std::string& scriptName) {
    if (lua == nullptr) throw core::Error("ManualWrap.BeginClass: the binding has no Lua state");
    TryCatch::classType = type;
    open_ = ManualBinding::openGlobal(lua, scriptName);
}

void ManualWrap::BeginInstances(const core::ClassInfo& type) {
    if (lua == nullptr) throw core::Error("ManualWrap.BeginInstances: the binding has no Lua state");
    TryCatch::classType = &type;
    open_ = ManualBinding::openInstances(lua, type);
}

void ManualWrap::EndClass() {
    if (lua != nullptr) ManualBinding::close(lua, open_);
    TryCatch::classType = nullptr;
}

void ManualWrap::RegFunction(const std::string& name, ManualFunction func, bool isStatic) {
    TryCatch& t = TryCatch::Create(name, std::move(func), isStatic);
    ManualBinding::addFunction(lua, open_, name, t.entry());
}

// An empty getter or setter takes no entry point and is passed on as null, which is how a
// read-only or write-only property arrives here.
void ManualWrap::RegVar(const std::string& name, ManualFunction getter, ManualFunction setter, bool isStatic) {
    lua_CFunction get = nullptr, set = nullptr;
    if (getter) get = TryCatch::Create(name, std::move(getter), isStatic).entry();
    if (setter) set = TryCatch::Create(name, std::move(setter), isStatic).entry();
    ManualBinding::addVariable(lua, open_, name, get, set);
}

core::Value ManualWrap::markerValue(int pos, const std::string& marker) {
    lua_State* L = current();
    std::string key = marker;
    // Only the suffix selects the converter: "int[]" and "Game.Hero[]" both use "[]", and whatever
    // stands before "()" is accepted. Other markers must match a key exactly.
    if (marker.size() >= 2 && marker.compare(marker.size() - 2, 2, "[]") == 0) key = "[]";
    else if (marker.size() >= 2 && marker.compare(marker.size() - 2, 2, "()") == 0) key = "()";
    const auto& params = paramMap();
    const auto it = params.find(key);
    if (it == params.end()) throw core::Error("unknown argument marker '" + marker + "'");
    // Element 1 below element 2, as the converters expect them.
    ManualBinding::pushElements(L, pos);
    // Drops the marker and its value once the converter has returned or thrown. The returned Value
    // is built before this runs, so the converter still sees both.
    struct Pop {
        lua_State* L;
        ~Pop() { ManualBinding::pop(L, 2); }
    } pop{L};
    return it->second(L);
}

template <class Sink> void ManualWrap::readParams(int pos, int top, Sink&& sink) {
    lua_State* L = current();
    std::string marker;
    for (int i = pos; i <= top; ++i) {
        if (ManualBinding::markerTable(L, i, marker))
            sink(markerValue(i, marker));
        else
            sink(ManualBinding::value(L, i));
    }
}

// No value means there was nothing at or after pos, so a returned list is never empty. With pos 2
// and four arguments it holds three values; explicit nils count as arguments.
std::optional<core::Values> ManualWrap::LuaToParams(int pos) {
    lua_State* L = current();
    const int top = ManualBinding::argCount(L);
    pos = ManualBinding::absolute(L, pos);
    if (pos < 1 || pos > top) return std::nullopt;
    core::Values out;
    out.reserve(static_cast<std::size_t>(top - pos + 1));
    readParams(pos, top, [&](core::Value&& v) { out.push_back(std::move(v)); });
    return out;
}

void ManualWrap::callGroup(const core::MethodGroup& group, core::Object* self, int pos) {
    const int top = ManualBinding::argCount(current());
    // Comparing before subtracting keeps the unsigned count from wrapping: with top 1 and pos 2 it
    // is 0, and the group is called without arguments. Unlike LuaToParams, this takes only
    // positive positions.
    const std::size_t n = top >= pos ? static_cast<std::size_t>(top - pos + 1) : 0;
    bridge::ArgBuffer args(n);
    if (n > 0) readParams(pos, top, [&](core::Value&& v) { args.push(std::move(v)); });
    Out(group.call(self, args.data(), n));
}

// A nil still counts as one result, while a Results value counts its size, so three values add 3
// and an empty one adds 0. Pushing values without raising ret would lose them to the script.
void ManualWrap::Out(const core::Value& v) {
    ManualBinding::push(current(), v);
    TryCatch::ret += v.kind() == core::ValueKind::Results ? static_cast<int>(v.asResults().size()) : 1;
}

int ManualWrap::ArgsCount() { return ManualBinding::argCount(current()); }

core::Object* ManualWrap::Vobject(int pos) { return ManualBinding::object(current(), pos); }

// Nil and a missing argument both give no value, so callers can tell them from an empty string.
// Numbers are accepted as text.
std::optional<std::string> ManualWrap::Vstring(int pos) {
    const Kind k = ManualBinding::kind(current(), pos);
    if (k == Kind::Nil || k == Kind::None) return std::nullopt;
    if (k != Kind::String && k != Kind::Number) wrongType(pos, "string");
    return ManualBinding::toString(current(), pos);
}

// Takes real booleans only: nil or a number throws and is not judged by Lua truthiness.
bool ManualWrap::Vbool(int pos) {
    if (ManualBinding::kind(current(), pos) != Kind::Bool) wrongType(pos, "boolean");
    return ManualBinding::toBool(current(), pos);
}

int ManualWrap::Vint(int pos) {
    if (ManualBinding::kind(current(), pos) != Kind::Number) wrongType(pos, "number");
    return static_cast<int>(ManualBinding::toNumber(current(), pos));
}

float ManualWrap::Vfloat(int pos) {
    if (ManualBinding::kind(current(), pos) != Kind::Number) wrongType(pos, "number");
    return static_cast<float>(ManualBinding::toNumber(current(), pos));
}

core::Value ManualWrap::Vfunction(int pos) {
    const Kind k = ManualBinding::kind(current(), pos);
    if (k == Kind::Nil || k == Kind::None) return {};
    if (k != Kind::Function) wrongType(pos, "function");
    return ManualBinding::value(current(), pos);
}

// False and nil stay distinct: false comes back as a boolean Value, nil or a missing argument as
// an empty one.
core::Value ManualWrap::VfunctionOrBool(int pos) {
    const Kind k = ManualBinding::kind(current(), pos);
    if (k == Kind::Bool) return core::Value(ManualBinding::toBool(current(), pos));
    if (k == Kind::Nil || k == Kind::None) return {};
    if (k != Kind::Function) wrongType(pos, "function or boolean");
    return ManualBinding::value(current(), pos);
}

// Serves both __call and New. Lua passes the called table as argument 1, so constructor arguments
// start at 2; New therefore has to be called with ':' or its first argument is skipped.
void ManualWrap::ManualFunction_Call(TryCatchInfo& info) {
    if (info.type == nullptr) throw core::Error("no class to construct");
    std::optional<core::Values> args = LuaToParams(2);
    Out(args ? info.type->construct(*args) : info.type->construct(nullptr, 0));
}

core::Object* ManualWrap::selfObject(const char* expected) {
    lua_State* L = current();
    core::Object* o = ManualBinding::object(L, 1);
    if (o != nullptr) return o;
    if (ManualBinding::isDestroyedObject(L, 1)) throw core::Error("object was destroyed");
    wrongType(1, expected);
}

// Accepts a scene object or one of its components and searches that scene object by the class's
// full name. Any other host object gives null, which Self reports as a missing component.
core::Object* ManualWrap::componentOf(core::Object* o, const core::ClassInfo& cls) {
    engine::SceneObject* so = dynamic_cast<engine::SceneObject*>(o);
    if (so == nullptr)
        if (auto* c = dynamic_cast<engine::Component*>(o)) so = &c->sceneObject();
    if (so == nullptr) return nullptr;
    return so->GetComponent(cls.fullName());
}

} // namespace hearth::host
