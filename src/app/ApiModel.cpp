/*
 * Walks the registry once and turns each class into an ApiClass that holds only strings, flags and
 * vectors, so the result keeps no pointer into the registry. collectApi drives the work: it hands
 * each member map to methods or properties, methods passes its overload groups to calls, and all
 * of them name types through kindName. Every level sorts its own output before returning it, so
 * the order of the registry's maps never reaches the caller.
 */
#include "app/ApiModel.h"

#include <algorithm>
#include <typeindex>

namespace hearth::app {

namespace {

// A host object's kind is its registered class; an object type the registry does not know stays "object".
std::string kindName(const core::TypeRegistry& registry, const char* name, const std::type_info* objectType) {
    if (objectType) {
        // The registered class wins over the given name, which is used only when there is no
        // object type. A class registered with an empty name counts as unknown.
        if (const core::ClassInfo* c = registry.find(std::type_index(*objectType)); c && !c->name().empty())
            return c->fullName();
        return "object";
    }
    return name ? name : "value";
}

// Serves only as a sort key: a number and an optional string with no result give
// "number,string?,->nil".
std::string callText(const ApiCall& c) {
    std::string s;
    for (const ApiParam& p : c.params) s += p.kind + (p.optional ? "?" : "") + ",";
    return s + (c.variadic ? "..." : "") + "->" + c.result;
}

std::vector<ApiCall> calls(const core::TypeRegistry& registry, const core::MethodGroup& group) {
    std::vector<ApiCall> out;
    for (const auto& m : group.overloads) {
        ApiCall c;
        for (const core::ParamType& p : m->params)
            c.params.push_back({kindName(registry, p.expected, p.objectType), p.optional});
        c.variadic = m->variadic;
        c.result = kindName(registry, m->result.name, m->result.objectType);
        out.push_back(std::move(c));
    }
    // Fewer parameters come first, and the text decides only between equal counts, so (string)
    // precedes (number, number) although "number" sorts before "string".
    std::sort(out.begin(), out.end(), [](const ApiCall& a, const ApiCall& b) {
        if (a.params.size() != b.params.size()) return a.params.size() < b.params.size();
        return callText(a) < callText(b);
    });
    return out;
}

std::vector<ApiMethod> methods(const core::TypeRegistry& registry, const core::StringMap<core::MethodGroup>& map) {
    std::vector<ApiMethod> out;
    for (const auto& [name, group] : map) out.push_back({name, calls(registry, group)});
    std::sort(out.begin(), out.end(), [](const ApiMethod& a, const ApiMethod& b) { return a.name < b.name; });
    return out;
}

std::vector<ApiProperty> properties(const core::TypeRegistry& registry, const core::StringMap<core::Property>& map) {
    std::vector<ApiProperty> out;
    for (const auto& [name, p] : map) {
        ApiProperty a;
        a.name = name;
        a.kind = kindName(registry, p.kind.name, p.kind.objectType);
        a.writable = p.set != nullptr;
        a.constant = p.isConstant;
        if (p.isConstant) {
            // A constant's getter only copies the stored value; other kinds print no value (an object's text
            // holds its address, which would change from run to run).
            const core::Value v = p.read(nullptr);
            // Strings keep their quotes, so an empty string constant still gives a non-empty
            // value.
            if (v.isNumber() || v.isBool()) a.value = v.toString();
            else if (v.isString()) a.value = "\"" + v.asText() + "\"";
        }
        out.push_back(std::move(a));
    }
    std::sort(out.begin(), out.end(), [](const ApiProperty& a, const ApiProperty& b) { return a.name < b.name; });
    return out;
}

} // namespace

std::vector<ApiClass> collectApi(const core::TypeRegistry& registry) {
    std::vector<ApiClass> out;
    for (const core::ClassInfo* info : registry.classes()) {
        ApiClass c;
        c.fullName = info->fullName();
        c.name = info->name();
        c.module = info->module();
        // A base with an empty name is treated as no base. Inherited members are not merged in.
        if (info->base() && !info->base()->name().empty()) c.base = info->base()->fullName();
        c.isEnum = info->isEnum();
        c.hasInstances = info->hasInstances();
        // Boot binding takes precedence when both tests hold.
        c.binding = info->boundAtBoot()        ? ApiClass::AtBoot
                    : info->boundOnFirstUse() ? ApiClass::OnFirstUse
                                              : ApiClass::ReflectionOnly;
        if (const core::MethodGroup* ctors = info->constructors()) c.constructors = calls(registry, *ctors);
        c.methods = methods(registry, info->methods());
        c.statics = methods(registry, info->statics());
        c.properties = properties(registry, info->properties());
        c.staticProperties = properties(registry, info->staticProperties());
        out.push_back(std::move(c));
    }
    // An empty module compares lowest, which puts the globals first. Classes of one module must
    // end up adjacent, because the Markdown contents start a new entry whenever the module
    // changes.
    std::sort(out.begin(), out.end(), [](const ApiClass& a, const ApiClass& b) {
        return a.module != b.module ? a.module < b.module : a.name < b.name;
    });
    return out;
}

} // namespace hearth::app
