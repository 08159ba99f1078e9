#pragma once
// Small helpers the network tests share: hex rendering of bytes, and calls through the type registry the way
// scripts reach the classes.
#include <cstdio>
#include <string>
#include <string_view>

#include "core/TypeRegistry.h"
#include "core/Value.h"

namespace hearth::net::test {

inline std::string hex(std::string_view bytes) {
    std::string out;
    char tmp[4];
    for (unsigned char c : bytes) {
        std::snprintf(tmp, sizeof tmp, "%02X ", c);
        out += tmp;
    }
    if (!out.empty()) out.pop_back();
    return out;
}

inline std::string unhex(std::string_view text) {
    std::string out;
    int nibble = -1;
    for (char c : text) {
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else continue;
        if (nibble < 0) nibble = v;
        else {
            out += static_cast<char>(nibble * 16 + v);
            nibble = -1;
        }
    }
    return out;
}

inline const core::ClassInfo& cls(std::string_view name) {
    const core::ClassInfo* c = core::TypeRegistry::instance().find(name);
    if (!c) throw std::runtime_error("class not registered: " + std::string(name));
    return *c;
}

// obj:Method(args...) as a script would call it.
inline core::Value call(const core::Value& self, std::string_view method, const core::Values& args = {}) {
    const core::ClassInfo* c = self.asObject()->hostClass();
    const core::MethodGroup* g = c->findMethod(method);
    if (!g) throw std::runtime_error("no method " + std::string(method));
    return g->call(self.asObject(), args);
}

// Class.Static(args...) as a script would call it.
inline core::Value callStatic(std::string_view klass, std::string_view method, const core::Values& args = {}) {
    const core::MethodGroup* g = cls(klass).findStatic(method);
    if (!g) throw std::runtime_error("no static " + std::string(method));
    return g->call(nullptr, args);
}

} // namespace hearth::net::test
