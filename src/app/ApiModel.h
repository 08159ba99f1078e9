#pragma once
// The script API as the type registry holds it, flattened into plain sorted data for the API reference
// (`hearth api`): every class by full name, its members by name, overloads by arity and then by their text,
// so that what is printed changes only when the API does.
#include <string>
#include <vector>

#include "core/TypeRegistry.h"

namespace hearth::app {

struct ApiParam {
    std::string kind; // "number", "string", a class's full name, ...
    bool optional = false;
};

struct ApiCall {
    std::vector<ApiParam> params;
    bool variadic = false; // takes any number of further arguments
    std::string result;    // "nil" when it gives nothing
};

struct ApiMethod {
    std::string name;
    std::vector<ApiCall> overloads;
};

struct ApiProperty {
    std::string name;
    std::string kind;
    bool writable = false;
    bool constant = false;
    std::string value; // a constant's value when it is a number, a string or a boolean
};

struct ApiClass {
    std::string fullName, name, module;
    std::string base; // full name, empty without one
    bool isEnum = false;
    bool hasInstances = false;
    enum Binding { AtBoot, OnFirstUse, ReflectionOnly } binding = AtBoot;
    std::vector<ApiCall> constructors;
    std::vector<ApiMethod> methods, statics;
    std::vector<ApiProperty> properties, staticProperties; // constants are static properties
};

// Every class the registry lists, sorted by module (the globals first) and then by name.
std::vector<ApiClass> collectApi(const core::TypeRegistry& registry);

} // namespace hearth::app
