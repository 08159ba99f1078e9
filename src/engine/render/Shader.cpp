/*
 * Looks up the built-in shaders by name in a table made on the first call to Find, and registers
 * that lookup for scripts.
 */
#include "engine/render/Shader.h"

#include <array>

#include "core/ClassBuilder.h"

namespace hearth::engine {

std::shared_ptr<Shader> Shader::Find(const std::string& name) {
    // Static, so repeated lookups share the same objects and their pointers can be compared.
    static const std::array<std::shared_ptr<Shader>, 3> builtIn{
        std::make_shared<Shader>("UI/Default", Material::Shader::Default),
        std::make_shared<Shader>("UI/RectHole", Material::Shader::RectHole),
        std::make_shared<Shader>("UI/CircleHole", Material::Shader::CircleHole),
    };
    // Names must match exactly, case included.
    for (const auto& s : builtIn)
        if (s->name() == name) return s;
    return nullptr;
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Shader>(r, "Shader", "Engine")
        .base<EngineObject>()
        .staticMethod("Find", +[](const std::string& name) { return Shader::Find(name); })
        .property("isSupported", +[](Shader&) { return true; });
});

} // namespace hearth::engine
