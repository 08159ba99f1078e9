/*
 * Keeps a shader name, the enum derived from it and a map of named values, and builds such objects
 * from JSON. Floats, vectors and colours share the one map as four floats, so a value set as one
 * kind can be read as another. The constructors, parse() and the script property set the shader
 * through setShaderName(), which keeps name and enum in step. parse() throws on bad input, while
 * the ".mat" loader turns that into a warning and a null asset.
 */
#include "engine/asset/Material.h"

#include <nlohmann/json.hpp>

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "core/Log.h"
#include "engine/asset/AssetTypes.h"

namespace hearth::engine {

Material::Material(std::string shaderName) { setShaderName(std::move(shaderName)); }

Material::Material(const std::shared_ptr<Material>& other) {
    // A null pointer is refused here because the lines below read from it. The values are copied,
    // so later changes to either material leave the other alone.
    if (!other) throw core::Error("Material.New: no material to copy");
    setShaderName(other->shaderName_);
    values_ = other->values_;
    setName(other->name());
}

// The comparison is exact and case-sensitive: "ui/recthole" draws as Default, yet shaderName()
// still returns the text as it was given.
void Material::setShaderName(std::string name) {
    shaderName_ = std::move(name);
    if (shaderName_ == "UI/RectHole") shader_ = Shader::RectHole;
    else if (shaderName_ == "UI/CircleHole") shader_ = Shader::CircleHole;
    else shader_ = Shader::Default;
}

float Material::GetFloat(const std::string& name) const {
    // find() is used because operator[] would insert the missing name and make HasProperty() true
    // for it. SetFloat stores its number in x, so a vector (3, 4, 0, 0) reads as 3.
    auto it = values_.find(name);
    return it == values_.end() ? 0.0f : it->second.x;
}

core::Vector4 Material::GetVector(const std::string& name) const {
    auto it = values_.find(name);
    return it == values_.end() ? core::Vector4{} : it->second;
}

core::Color Material::GetColor(const std::string& name) const {
    auto it = values_.find(name);
    // An unset colour reads as transparent black here, whereas color() gives white for an unset
    // "_Color".
    if (it == values_.end()) return {0, 0, 0, 0};
    return {it->second.x, it->second.y, it->second.z, it->second.w};
}

// Errors of the JSON library and those thrown below end in the same catch, which puts `label` in
// front, as in "ui/hole.mat: bad material: not a JSON object". A half-filled material is never
// returned.
std::shared_ptr<Material> Material::parse(const std::string& text, const std::string& label) {
    try {
        const nlohmann::json j = nlohmann::json::parse(text);
        if (!j.is_object()) throw core::Error("not a JSON object");
        // The material starts as "UI/Default" without properties, so an empty object {} is a valid
        // document.
        auto m = std::make_shared<Material>();
        for (const auto& [key, value] : j.items()) {
            if (key == "shader") {
                if (!value.is_string()) throw core::Error("\"shader\" must be a name");
                m->setShaderName(value.get<std::string>());
            } else if (key == "properties") {
                if (!value.is_object()) throw core::Error("\"properties\" must be an object");
                for (const auto& [name, v] : value.items()) {
                    if (v.is_number()) {
                        m->SetFloat(name, v.get<float>());
                    } else if (v.is_array() && v.size() >= 2 && v.size() <= 4) {
                        // Components that are not given stay 0: [5, 7] becomes (5, 7, 0, 0).
                        float f[4] = {0, 0, 0, 0};
                        for (std::size_t i = 0; i < v.size(); ++i) {
                            if (!v[i].is_number()) throw core::Error("property \"" + name + "\" must hold numbers");
                            f[i] = v[i].get<float>();
                        }
                        // A colour given as three numbers is opaque.
                        if (v.size() == 3 && name.find("Color") != std::string::npos) f[3] = 1;
                        // With the rule above, [1, 0, 0] is stored as (1, 0, 0, 1) under "_Color"
                        // but as (1, 0, 0, 0) under "_Center". The test looks for "Color" anywhere
                        // in the name and is case-sensitive.
                        m->SetVector(name, {f[0], f[1], f[2], f[3]});
                    } else {
                        throw core::Error("property \"" + name + "\" must be a number or 2 to 4 numbers");
                    }
                }
            } else {
                // An unknown key is an error, so a misspelt "properties" is reported and not
                // silently dropped.
                throw core::Error("unknown key \"" + key + "\"");
            }
        }
        return m;
    } catch (const std::exception& e) {
        throw core::Error(label + ": bad material: " + e.what());
    }
}

// The same object is handed to each caller and is not const: setting a property on it changes
// every graphic that draws with it. Copy it first to change one graphic alone.
const std::shared_ptr<Material>& Material::defaultUI() {
    static const std::shared_ptr<Material> m = [] {
        auto d = std::make_shared<Material>("UI/Default");
        d->setName("Default UI Material");
        return d;
    }();
    return m;
}

namespace {

// Runs during static initialisation, so the extension is registered before main() uses it.
const bool loader = [] {
    AssetTypes::add(".mat", [](const std::string& fullName, std::string bytes, const Bundle*) -> std::shared_ptr<Asset> {
        try {
            auto m = Material::parse(bytes, fullName);
            // The asset is named after its file ("ui/Hole.mat" becomes "Hole"), while errors carry
            // the full name.
            const auto slash = fullName.find_last_of('/');
            std::string name = fullName.substr(slash == std::string::npos ? 0 : slash + 1);
            if (const auto dot = name.find_last_of('.'); dot != std::string::npos) name.resize(dot);
            m->setName(name);
            return m;
        } catch (const std::exception& e) {
            core::Log::warning(e.what());
            return nullptr;
        }
    });
    return true;
}();

const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Material>(r, "Material", "Engine")
        .base<Asset>()
        .constructor<std::string>()
        .constructor<std::shared_ptr<Material>>()
        .property("shader", +[](Material& m) { return m.shaderName(); },
                  +[](Material& m, const core::Value& s) {
                      // A shader's name, or a shader object (Shader.Find) standing for its name.
                      auto* named = s.isObject() ? dynamic_cast<EngineObject*>(s.asObject()) : nullptr;
                      // The cast gives null for plain text and for objects that are no
                      // EngineObject; both then go through asText().
                      m.setShaderName(named ? named->name() : s.asText());
                  })
        .property("color", &Material::color, &Material::setColor)
        .method("HasProperty", &Material::HasProperty)
        .method("GetFloat", &Material::GetFloat)
        .method("SetFloat", &Material::SetFloat)
        .method("GetVector", &Material::GetVector)
        .method("SetVector", &Material::SetVector)
        .method("GetColor", &Material::GetColor)
        .method("SetColor", &Material::SetColor);
});

} // namespace

} // namespace hearth::engine
