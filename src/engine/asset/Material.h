#pragma once
// A material: a shader name and named parameters (floats, vectors, colours). The renderer knows three
// built-in shaders: "UI/Default" (texture times colour), and two cut-outs that draw everything except a
// hole given in canvas-local units (the canvas's pivot is the origin):
//   "UI/RectHole"   a rectangle around "_Center" (x, y) with half-extents "_SliderX" and "_SliderY";
//   "UI/CircleHole" a circle around "_Center" with radius "_Slider".
// Any shader multiplies by "_Color" when it is set. An unknown shader name draws as "UI/Default".
//
// A bundle's `.mat` entry is JSON: {"shader": "UI/RectHole", "properties": {"_SliderX": 100,
// "_Center": [0, 0, 0, 0], "_Color": [0, 0, 0, 0.6]}}; a number is a float, 2 to 4 numbers a vector.
#include <map>
#include <memory>
#include <string>

#include "core/Math.h"
#include "engine/asset/Asset.h"

namespace hearth::engine {

class Material : public Asset {
public:
    enum class Shader { Default, RectHole, CircleHole };

    explicit Material(std::string shaderName = "UI/Default");
    // A copy of another material (its shader and every parameter), as scripts make one to change it alone.
    explicit Material(const std::shared_ptr<Material>& other);

    bool isEngineOwned() const override { return false; }

    // From `.mat` JSON; throws core::Error naming `label` for a document that is not a material.
    static std::shared_ptr<Material> parse(const std::string& json, const std::string& label);
    // The material graphics draw with when they have none of their own.
    static const std::shared_ptr<Material>& defaultUI();

    const std::string& shaderName() const { return shaderName_; }
    void setShaderName(std::string name);
    Shader shader() const { return shader_; }

    bool HasProperty(const std::string& name) const { return values_.count(name) != 0; }
    float GetFloat(const std::string& name) const;
    void SetFloat(const std::string& name, float value) { values_[name] = {value, 0, 0, 0}; }
    core::Vector4 GetVector(const std::string& name) const;
    void SetVector(const std::string& name, core::Vector4 v) { values_[name] = v; }
    core::Color GetColor(const std::string& name) const;
    void SetColor(const std::string& name, core::Color c) { values_[name] = {c.r, c.g, c.b, c.a}; }
    // "_Color", white when unset.
    core::Color color() const { return HasProperty("_Color") ? GetColor("_Color") : core::Color{}; }
    void setColor(core::Color c) { SetColor("_Color", c); }

private:
    std::string shaderName_;
    Shader shader_ = Shader::Default;
    std::map<std::string, core::Vector4> values_;
};

} // namespace hearth::engine
