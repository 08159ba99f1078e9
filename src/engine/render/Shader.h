#pragma once
// A shader as scripts name it: Shader.Find("UI/RectHole") gives one of the renderer's built-in shaders
// ("UI/Default", "UI/RectHole", "UI/CircleHole"; see Material.h for what each draws), and nothing for any
// other name. Materials take a shader (Material.shader) and draw with it.
#include <memory>
#include <string>

#include "engine/asset/Material.h"
#include "engine/object/EngineObject.h"

namespace hearth::engine {

class Shader : public EngineObject {
public:
    Shader(std::string name, Material::Shader kind) : kind_(kind) { setName(std::move(name)); }

    // The built-in shader of that name (the same object every time), or null.
    static std::shared_ptr<Shader> Find(const std::string& name);

    Material::Shader kind() const { return kind_; }

private:
    Material::Shader kind_;
};

} // namespace hearth::engine
