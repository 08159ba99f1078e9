#include "app/ApiReference.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

#include "app/ApiModel.h"

namespace hearth::app {

namespace {

// ---- Markdown ----

std::string anchor(const std::string& fullName) {
    std::string a;
    for (char ch : fullName)
        if (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-')
            a += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return a;
}

std::string signature(const ApiCall& c) {
    std::string s = "(";
    for (std::size_t i = 0; i < c.params.size(); ++i) {
        if (i) s += ", ";
        s += c.params[i].kind + (c.params[i].optional ? "?" : "");
    }
    if (c.variadic) s += c.params.empty() ? "..." : ", ...";
    return s + ")` -> `" + c.result + "`";
}

void markdownCalls(std::ostringstream& out, const std::string& title, const std::string& prefix,
                   const std::vector<ApiMethod>& methods) {
    if (methods.empty()) return;
    out << title << ":\n\n";
    for (const ApiMethod& m : methods)
        for (const ApiCall& c : m.overloads) out << "- `" << prefix << m.name << signature(c) << "\n";
    out << "\n";
}

void markdownProperties(std::ostringstream& out, const std::string& title, const std::vector<ApiProperty>& props,
                        bool constants) {
    bool any = false;
    for (const ApiProperty& p : props) {
        if (p.constant != constants) continue;
        if (!any) out << title << ":\n\n";
        any = true;
        out << "- `" << p.name << "`";
        if (constants && !p.value.empty()) out << " = `" << p.value << "`";
        out << ": `" << p.kind << "`";
        if (!constants && !p.writable) out << " (read-only)";
        out << "\n";
    }
    if (any) out << "\n";
}

std::string markdown(const std::vector<ApiClass>& classes) {
    std::ostringstream out;
    out << "# Hearth script API\n\n"
           "Written by `hearth api` from the classes the program registers (`make docs` writes this file and\n"
           "docs/hearth.lua; do not edit them by hand).\n\n"
           "Scripts reach a class by its full name: `Engine.SceneObject` is the field `SceneObject` of the global\n"
           "table `Engine`; a class without a module is a global. Instance methods are called with `:`\n"
           "(`object:Method(...)`), static methods and constructors with `.` (`Class.New(...)`). `kind?` marks an\n"
           "argument that may be left out, `...` further arguments of any kind, and a result `nil` a call that\n"
           "gives nothing. `value` is any value; `results` is any number of values. Members of a base class are\n"
           "listed with the base.\n\n"
           "## Contents\n\n";
    std::string module = "\x01";
    for (const ApiClass& c : classes) {
        if (c.module != module) {
            if (module != "\x01") out << "\n";
            module = c.module;
            out << "- **" << (module.empty() ? "globals" : module) << "**: ";
        } else {
            out << ", ";
        }
        out << "[" << c.name << "](#" << anchor(c.fullName) << ")";
    }
    out << "\n\n";
    for (const ApiClass& c : classes) {
        out << "## " << c.fullName << "\n\n";
        out << (c.isEnum ? "Enumeration" : c.hasInstances ? "Class with instances" : "Static class");
        if (!c.base.empty()) out << ", extends [`" << c.base << "`](#" << anchor(c.base) << ")";
        out << (c.binding == ApiClass::AtBoot       ? ". Bound when the game starts."
                : c.binding == ApiClass::OnFirstUse ? ". Bound the first time a script names it."
                                                    : ". Reached through the run-time reflection route only.")
            << "\n\n";
        if (!c.constructors.empty()) markdownCalls(out, "Constructors", c.fullName + ".", {{"New", c.constructors}});
        markdownCalls(out, "Methods", ":", c.methods);
        markdownCalls(out, "Static methods", c.fullName + ".", c.statics);
        markdownProperties(out, "Properties", c.properties, false);
        markdownProperties(out, "Static properties", c.staticProperties, false);
        markdownProperties(out, c.isEnum ? "Values" : "Constants", c.staticProperties, true);
    }
    return out.str();
}

// ---- Lua language-server annotations ----

bool isIdentifier(const std::string& s) {
    static const std::set<std::string> keywords = {"and", "break", "do", "else", "elseif", "end", "false", "for",
                                                   "function", "goto", "if", "in", "local", "nil", "not", "or",
                                                   "repeat", "return", "then", "true", "until", "while"};
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    for (char ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_') return false;
    return !keywords.count(s);
}

// The language server's name for a kind: kinds that are Lua types or class names stay, "a or b" becomes a
// union, and what has no better name is `any`.
std::string luaType(const std::string& kind, const std::set<std::string>& known) {
    const std::string sep = " or ";
    if (const auto at = kind.find(sep); at != std::string::npos)
        return luaType(kind.substr(0, at), known) + "|" + luaType(kind.substr(at + sep.size()), known);
    static const std::set<std::string> lua = {"number", "string", "boolean", "function", "table", "nil"};
    if (lua.count(kind) || known.count(kind)) return kind;
    if (kind == "bytes") return "string";
    if (kind == "byte array" && known.count("ByteArray")) return "ByteArray";
    if (kind == "array") return "table";
    return "any";
}

std::string fieldName(const std::string& name) { return isIdentifier(name) ? name : "[\"" + name + "\"]"; }

void luaFunction(std::ostringstream& out, const std::string& owner, const std::string& name, bool instance,
                 const ApiCall& c, const std::set<std::string>& known) {
    out << "\n";
    std::vector<std::string> names;
    if (instance && !isIdentifier(name)) {
        out << "---@param self " << owner << "\n";
        names.push_back("self");
    }
    for (std::size_t i = 0; i < c.params.size(); ++i) {
        const std::string n = "arg" + std::to_string(i + 1);
        out << "---@param " << n << (c.params[i].optional ? "? " : " ") << luaType(c.params[i].kind, known) << "\n";
        names.push_back(n);
    }
    if (c.variadic) {
        out << "---@param ... any\n";
        names.push_back("...");
    }
    if (c.result == "results") out << "---@return any ...\n";
    else if (c.result != "nil") out << "---@return " << luaType(c.result, known) << "\n";
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) list += (i ? ", " : "") + names[i];
    if (isIdentifier(name)) out << "function " << owner << (instance ? ":" : ".") << name << "(" << list << ") end\n";
    else out << owner << "[\"" << name << "\"] = function(" << list << ") end\n";
}

bool plainEnum(const ApiClass& c) {
    if (!c.isEnum || !c.methods.empty() || !c.statics.empty() || !c.properties.empty()) return false;
    return std::all_of(c.staticProperties.begin(), c.staticProperties.end(),
                       [](const ApiProperty& p) { return p.constant && !p.value.empty(); });
}

std::string luals(const std::vector<ApiClass>& classes) {
    std::set<std::string> known, modules;
    for (const ApiClass& c : classes) known.insert(c.fullName);
    for (const ApiClass& c : classes)
        for (std::size_t dot = 0; !c.module.empty(); ++dot) {
            dot = c.module.find('.', dot);
            modules.insert(c.module.substr(0, dot));
            if (dot == std::string::npos) break;
        }
    std::ostringstream out;
    out << "---@meta\n"
           "-- Hearth's script API for the Lua language server, written by `hearth api --format luals` from the\n"
           "-- classes the program registers (`make docs`; do not edit by hand). Put this file on the server's\n"
           "-- library path (workspace.library) so that editors complete and check game scripts.\n";
    // The bridge's value types, for the members that take or give them.
    for (const char* value : {"Color", "Quaternion", "Vector2", "Vector3", "Vector4"})
        if (!known.count(value)) {
            out << "\n---@class " << value << "\n";
            known.insert(value);
        }
    out << "\n";
    for (const std::string& m : modules)
        if (!known.count(m)) out << m << " = {}\n";
    for (const ApiClass& c : classes) {
        out << "\n";
        if (plainEnum(c)) {
            out << "---@enum " << c.fullName << "\n" << c.fullName << " = {\n";
            for (const ApiProperty& p : c.staticProperties) out << "    " << fieldName(p.name) << " = " << p.value << ",\n";
            out << "}\n";
            continue;
        }
        out << "---@class " << c.fullName;
        if (!c.base.empty()) out << " : " << c.base;
        out << "\n";
        for (const auto* props : {&c.properties, &c.staticProperties})
            for (const ApiProperty& p : *props) {
                out << "---@field " << fieldName(p.name) << " " << luaType(p.kind, known);
                if (p.constant) out << " constant" << (p.value.empty() ? "" : " " + p.value);
                else if (!p.writable) out << " read-only";
                out << "\n";
            }
        out << c.fullName << " = {}\n";
        for (const ApiCall& ctor : c.constructors) luaFunction(out, c.fullName, "New", false, ctor, known);
        for (const ApiMethod& m : c.statics)
            for (const ApiCall& call : m.overloads) luaFunction(out, c.fullName, m.name, false, call, known);
        for (const ApiMethod& m : c.methods)
            for (const ApiCall& call : m.overloads) luaFunction(out, c.fullName, m.name, true, call, known);
    }
    return out.str();
}

} // namespace

std::string apiReference(const core::TypeRegistry& registry, ApiFormat format) {
    const std::vector<ApiClass> classes = collectApi(registry);
    return format == ApiFormat::Markdown ? markdown(classes) : luals(classes);
}

} // namespace hearth::app
