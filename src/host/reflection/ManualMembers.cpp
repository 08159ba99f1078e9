/*
 * Gives script code hand-written members on transforms and components, on top of whatever their
 * classes already bind. Register opens one class at a time, and the two register functions hang
 * their lambdas on the class that is open. When a script uses a member, its lambda reads the
 * arguments of the current call through ManualWrap, counting from the front for the object and the
 * optional child path and from the back for the value, and hands results back with Out. The
 * lambdas keep no state between calls, only captured names, flags and field pointers. Misuse is
 * mostly reported by throwing core::Error.
 */
#include "host/reflection/ManualMembers.h"

#include <sstream>
#include <vector>

#include "core/Error.h"
#include "engine/asset/Material.h"
#include "engine/asset/Sprite.h"
#include "engine/asset/Texture.h"
#include "engine/object/Component.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/RectValue.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/world/ParticleSystem.h"
#include "engine/world/SpriteRenderer.h"
#include "engine/world/TextMesh.h"
#include "host/HostServices.h"
#include "host/LuaComponent.h"
#include "host/reflection/ManualWrap.h"

namespace hearth::host {

namespace {

using W = ManualWrap;
using engine::SceneObject;
using engine::Transform;

// The optional child path: with more than n + 1 arguments and a non-empty string at 2, the descendant so
// named; otherwise the transform itself.
Transform& Transform_Child_Param(int paramCount) {
    Transform* self = W::Self<Transform>();
    // The object itself counts as an argument, hence the 1 added to paramCount. With paramCount 1,
    // t:SetActive(true) has 2 arguments and 2 > 2 fails, so t is used; t:SetActive("panel", true)
    // has 3, so "panel" is looked up.
    if (W::ArgsCount() > paramCount + 1) {
        // An empty path or a value that is not a string means the object itself, but a path that
        // matches nothing is an error, so a misspelt name cannot quietly change the parent.
        if (std::optional<std::string> path = W::Vstring(2); path && !path->empty()) {
            Transform* child = self->Find(*path);
            if (child == nullptr) throw core::Error("no child '" + *path + "' under '" + self->sceneObject().name() + "'");
            return *child;
        }
    }
    return *self;
}

// For members that take one value after the optional path.
Transform& Transform_Child() { return Transform_Child_Param(1); }

// Get-or-set of the displayed text of a user-interface text, a text input field or a 3D text mesh.
std::string Transform_Text(const std::optional<std::string>& text) {
    // The components are tried in a fixed order and the first one present wins, so an object with
    // both a Text and an InputField shows and changes only the Text.
    SceneObject& o = Transform_Child_Param(1).sceneObject();
    if (auto* t = o.GetComponent<engine::Text>()) {
        if (!text) return t->text();
        t->setText(*text);
    } else if (auto* f = o.GetComponent<engine::InputField>()) {
        if (!text) return f->text();
        f->setText(*text);
    } else if (auto* m = o.GetComponent<engine::TextMesh>()) {
        if (!text) return m->text;
        m->text = *text;
    }
    // Reached after a set, and also when the object has none of the three components: then a get
    // yields an empty string and a set does nothing, without an error.
    return {};
}

// Throws instead of returning null, so callers can use the reference at once. The cast is needed
// because an object's transform may be a plain Transform.
engine::RectTransform& rectOf(SceneObject& o) {
    auto* r = dynamic_cast<engine::RectTransform*>(o.transform());
    if (r == nullptr) throw core::Error("'" + o.name() + "' has no RectTransform");
    return *r;
}

// The assigned value is taken as the last argument, index -1.
float lastFloat() { return W::Vfloat(-1); }

// A SpriteRenderer is preferred over an Image when an object has both. The pointer is moved in
// just one of the two branches, so the early return must stay.
void assignSprite(SceneObject& o, std::shared_ptr<engine::Sprite> sprite) {
    if (auto* r = o.GetComponent<engine::SpriteRenderer>()) {
        r->setSprite(std::move(sprite));
        return;
    }
    auto* image = o.GetComponent<engine::Image>();
    if (image == nullptr) throw core::Error("'" + o.name() + "' has no SpriteRenderer or Image");
    image->setSprite(std::move(sprite));
}

std::shared_ptr<engine::Asset> imageAsset(const std::string& name) { return HostServices::loadAsset("image", name); }

// Null means that the last argument is not a texture, and callers then try it as an asset name.
// The result shares ownership with the existing object; the static cast down is valid because the
// dynamic cast has already proved the type.
std::shared_ptr<engine::Texture> textureArg() {
    core::Object* o = W::Vobject(-1);
    if (auto* t = dynamic_cast<engine::Texture*>(o)) return std::static_pointer_cast<engine::Texture>(t->shared_from_this());
    return nullptr;
}

// Covers the full texture with the pivot in the middle: a 64 by 32 texture gives the rectangle 0,
// 0, 64, 32. A border left out is all zeros.
std::shared_ptr<engine::Sprite> wholeSprite(const std::shared_ptr<engine::Texture>& t, core::Vector4 border = {}) {
    if (!t) throw core::Error("no texture to build the sprite from");
    return engine::Sprite::Create(t, core::Rect{0, 0, static_cast<float>(t->width()), static_cast<float>(t->height())},
                                  core::Vector2{0.5f, 0.5f}, 100, border);
}

// The last argument is a texture object or the name of an asset. A texture, given or loaded, is
// wrapped in a new sprite; an asset that is already a sprite is assigned as it is.
void setImage() {
    SceneObject& o = Transform_Child().sceneObject();
    std::shared_ptr<engine::Texture> texture = textureArg();
    if (!texture) {
        const std::string name = W::Vstring(-1).value_or("");
        // An empty name skips the load and leaves the asset null, so both casts below give null
        // and it ends in the same error as an unknown name.
        std::shared_ptr<engine::Asset> asset = name.empty() ? nullptr : imageAsset(name);
        if (auto sprite = std::dynamic_pointer_cast<engine::Sprite>(asset)) return assignSprite(o, sprite);
        texture = std::dynamic_pointer_cast<engine::Texture>(asset);
        if (!texture) throw core::Error("SetImage: no image named '" + name + "' in the bundle \"image\"");
    }
    assignSprite(o, wholeSprite(texture));
}

void setImage9Patch() {
    SceneObject& o = Transform_Child().sceneObject();
    std::shared_ptr<engine::Texture> texture = textureArg();
    // Stays zero when the argument is a texture object, since only the text form carries borders.
    core::Vector4 border{};
    if (!texture) {
        const std::string pattern = W::Vstring(-1).value_or("");
        std::vector<std::string> parts;
        std::stringstream in(pattern);
        // "panel|8|4|8|4" splits into five parts and gives the border 8, 4, 8, 4. An empty last
        // field yields no part, so "panel|8|4|8|" has four and is refused here; an empty field in
        // the middle still counts and fails later as a number.
        for (std::string part; std::getline(in, part, '|');) parts.push_back(part);
        if (parts.size() != 5) throw core::Error("SetImage9Patch: '" + pattern + "' is not name|left|bottom|right|top");
        std::shared_ptr<engine::Asset> asset = parts[0].empty() ? nullptr : imageAsset(parts[0]);
        // A ready sprite keeps its own borders: the four numbers are neither used nor checked on
        // this path.
        if (auto sprite = std::dynamic_pointer_cast<engine::Sprite>(asset)) return assignSprite(o, sprite);
        texture = std::dynamic_pointer_cast<engine::Texture>(asset);
        if (!texture) throw core::Error("SetImage9Patch: no image named '" + parts[0] + "' in the bundle \"image\"");
        // stoi throws standard exceptions for text that is no number or is out of range; they are
        // turned into a core::Error that shows the whole pattern.
        try {
            border = {static_cast<float>(std::stoi(parts[1])), static_cast<float>(std::stoi(parts[2])),
                      static_cast<float>(std::stoi(parts[3])), static_cast<float>(std::stoi(parts[4]))};
        } catch (const std::exception&) {
            throw core::Error("SetImage9Patch: the borders of '" + pattern + "' are not integers");
        }
    }
    assignSprite(o, wholeSprite(texture, border));
}

// Unlike setImage, this accepts having no texture: an empty name, or an asset that is not a
// Texture, sets null on the RawImage. The component is checked first, so nothing is loaded for an
// object that lacks one.
void setRawImage() {
    SceneObject& o = Transform_Child().sceneObject();
    auto* raw = o.GetComponent<engine::RawImage>();
    if (raw == nullptr) throw core::Error("'" + o.name() + "' has no RawImage");
    std::shared_ptr<engine::Texture> texture = textureArg();
    if (!texture) {
        const std::string name = W::Vstring(-1).value_or("");
        texture = name.empty() ? nullptr : std::dynamic_pointer_cast<engine::Texture>(imageAsset(name));
    }
    raw->setTexture(std::move(texture));
}

// Walks the whole subtree, starting with the given transform, and gives the same local scale to
// objects that hold a particle system. The scale is set, not multiplied, so repeating the walk
// does not make it grow.
void scaleParticles(Transform& t, core::Vector3 s) {
    for (auto* p : t.sceneObject().GetComponents<engine::ParticleSystem>()) p->transform()->setLocalScale(s);
    for (int i = 0; i < t.childCount(); ++i) scaleParticles(*t.GetChild(i), s);
}

// Component members act on the object that owns the component; they take no child path.
SceneObject& ownObject() { return W::Self<engine::Component>()->sceneObject(); }

void registerTransform() {
    using Info = TryCatchInfo;
    W::RegFunction("IsActive", [](Info&) { W::Out(Transform_Child().sceneObject().activeInHierarchy()); }, false);
    W::RegFunction("SetActive", [](Info&) { Transform_Child().sceneObject().SetActive(W::Vbool(-1)); }, false);
    // Gets or adds: a component already there under that name is returned, so calling this twice
    // does not add a second one.
    W::RegFunction("AddComponent", [](Info&) {
        SceneObject& o = Transform_Child().sceneObject();
        const std::string name = W::Vstring(-1).value_or("");
        engine::Component* c = o.GetComponent(name);
        if (c == nullptr) c = o.AddComponent(name);
        W::Out(core::Value(c->shared_from_this()));
    }, false);
    // A missing component gives an empty value, not an error, so scripts can use this to test for
    // one.
    W::RegFunction("SubGet", [](Info&) {
        engine::Component* c = Transform_Child().sceneObject().GetComponent(W::Vstring(-1).value_or(""));
        W::Out(c != nullptr ? core::Value(c->shared_from_this()) : core::Value());
    }, false);
    // Hide and Show take no value, so the count is 0: t:Hide("panel") has 2 arguments and 2 > 1
    // selects the child. With a count of 1 the path would be ignored and t itself hidden.
    W::RegFunction("Hide", [](Info&) { Transform_Child_Param(0).sceneObject().SetActive(false); }, false);
    W::RegFunction("Show", [](Info&) { Transform_Child_Param(0).sceneObject().SetActive(true); }, false);
    // The shared helper returns an empty string after a set, so that is what the script receives,
    // not the new text. A value that is not a string clears the text.
    W::RegFunction("SetText", [](Info&) { W::Out(Transform_Text(W::Vstring(-1).value_or(""))); }, false);
    W::RegFunction("SetImage", [](Info&) { setImage(); }, false);
    W::RegFunction("SetImage9Patch", [](Info&) { setImage9Patch(); }, false);
    W::RegFunction("SetRawImage", [](Info&) { setRawImage(); }, false);

    W::RegVar("text", [](Info&) { W::Out(Transform_Text(std::nullopt)); },
              [](Info&) { Transform_Text(W::Vstring(-1).value_or("")); }, false);
    W::RegVar("text_id", [](Info&) { W::Out(HostServices::textId(W::Self<Transform>()->sceneObject())); },
              [](Info&) { HostServices::setTextId(W::Self<Transform>()->sceneObject(), W::Vint(-1)); }, false);
    W::RegVar("interactable",
              [](Info&) {
                  auto* s = W::Self<Transform>()->sceneObject().GetComponent<engine::Selectable>();
                  if (s == nullptr) throw core::Error("no Selectable on the object");
                  W::Out(s->interactable());
              },
              [](Info&) {
                  auto* s = W::Self<Transform>()->sceneObject().GetComponent<engine::Selectable>();
                  if (s == nullptr) throw core::Error("no Selectable on the object");
                  s->setInteractable(W::Vbool(-1));
              },
              false);
    // One pair of accessors serves all three axes through a pointer to the field. A write copies
    // the position, changes one field and stores the whole vector, so with (1, 2, 3) setting y to
    // 5 gives (1, 5, 3).
    auto axis = [](const char* name, float core::Vector3::*field) {
        W::RegVar(name, [field](Info&) { W::Out(W::Self<Transform>()->localPosition().*field); },
                  [field](Info&) {
                      Transform* t = W::Self<Transform>();
                      core::Vector3 p = t->localPosition();
                      p.*field = lastFloat();
                      t->setLocalPosition(p);
                  },
                  false);
    };
    axis("x", &core::Vector3::x);
    axis("y", &core::Vector3::y);
    axis("z", &core::Vector3::z);
    // Works like axis, but on sizeDelta, so an object without a RectTransform raises an error on
    // reads and writes alike.
    auto side = [](const char* name, float core::Vector2::*field) {
        W::RegVar(name, [field](Info&) { W::Out(rectOf(W::Self<Transform>()->sceneObject()).sizeDelta().*field); },
                  [field](Info&) {
                      engine::RectTransform& r = rectOf(W::Self<Transform>()->sceneObject());
                      core::Vector2 s = r.sizeDelta();
                      s.*field = lastFloat();
                      r.setSizeDelta(s);
                  },
                  false);
    };
    side("width", &core::Vector2::x);
    side("height", &core::Vector2::y);
    W::RegVar("size", [](Info&) { W::Out(rectOf(W::Self<Transform>()->sceneObject()).sizeDelta()); },
              [](Info&) {
                  const core::Value v = W::LuaToParams(-1).value_or(core::Values{}).at(0);
                  // The kind must be checked before raw takes the value as a Vector2. Any other
                  // kind is refused with the size unchanged.
                  if (v.kind() != core::ValueKind::Vector2) throw core::Error("size: a Vector2 expected");
                  rectOf(W::Self<Transform>()->sceneObject()).setSizeDelta(v.raw<core::Vector2>());
              },
              false);
    // Read only. Each read builds a new object from the rectangle as it is at that moment, so a
    // script that keeps one does not see later changes.
    W::RegVar("rect", [](Info&) {
        const core::Rect r = rectOf(W::Self<Transform>()->sceneObject()).rect();
        W::Out(core::Value(std::make_shared<engine::RectValue>(r)));
    }, nullptr, false);
    // A single number stands for the scale: reading returns x alone, and writing 2 stores (2, 2,
    // 1), so earlier differences between x and y, or another z, are lost.
    W::RegVar("scale", [](Info&) { W::Out(W::Self<Transform>()->localScale().x); },
              [](Info&) {
                  Transform* t = W::Self<Transform>();
                  const float v = lastFloat();
                  const core::Vector3 s{v, v, 1};
                  // An unchanged scale skips the subtree walk too, so assigning the same value
                  // again does not reach particle systems added since.
                  if (t->localScale() == s) return;
                  t->setLocalScale(s);
                  scaleParticles(*t, s);
              },
              false);
}

void registerComponent() {
    using Info = TryCatchInfo;
    W::RegFunction("SetActive", [](Info&) { ownObject().SetActive(W::Vbool(-1)); }, false);
    W::RegFunction("Hide", [](Info&) { ownObject().SetActive(false); }, false);
    W::RegFunction("Show", [](Info&) { ownObject().SetActive(true); }, false);
    W::RegVar("activeSelf", [](Info&) { W::Out(ownObject().activeSelf()); }, nullptr, false);
    W::RegVar("activeInHierarchy", [](Info&) { W::Out(ownObject().activeInHierarchy()); }, nullptr, false);
    // These are write-only. The name is copied into a string that each lambda captures by value,
    // because the lambdas run long after the loop has ended.
    for (const char* field : {"onClick", "onDown", "onUp", "onInitializeDrag", "onBeginDrag", "onDrag", "onEndDrag", "onMove"}) {
        const std::string name = field;
        // "onMove" also takes true (follow the finger, no function) and false (stop following).
        const bool takesBool = name == "onMove";
        W::RegVar(name, nullptr, [name, takesBool](Info&) {
            HostServices::setPointerEvent(ownObject(), name, takesBool ? W::VfunctionOrBool(-1) : W::Vfunction(-1));
        }, false);
    }
    W::RegVar("callback", nullptr, [](Info&) {
        SceneObject& o = ownObject();
        auto* cb = o.GetComponent<LuaCallback>();
        if (cb == nullptr) throw core::Error("'" + o.name() + "' has no LuaCallback");
        const core::Value f = W::Vfunction(-1);
        // Anything but a function stores an empty callable, which removes the earlier callback.
        cb->func = f.kind() == core::ValueKind::Function ? f.raw<core::CallableRef>() : core::CallableRef();
    }, false);
    W::RegVar("material",
              [](Info&) {
                  auto* g = ownObject().GetComponent<engine::Graphic>();
                  if (g == nullptr) throw core::Error("no Graphic on the object");
                  W::Out(g->material() ? core::Value(g->material()) : core::Value());
              },
              [](Info&) {
                  auto* g = ownObject().GetComponent<engine::Graphic>();
                  if (g == nullptr) throw core::Error("no Graphic on the object");
                  // Three forms are tried in turn: a Material object, a name to load from the
                  // bundle, and an empty or non-string value, which sets the graphic's material to
                  // null. A failed load throws before the assignment, so the current material
                  // stays.
                  if (auto* m = dynamic_cast<engine::Material*>(W::Vobject(-1))) {
                      g->setMaterial(std::static_pointer_cast<engine::Material>(m->shared_from_this()));
                      return;
                  }
                  const std::string name = W::Vstring(-1).value_or("");
                  if (name.empty()) {
                      g->setMaterial(nullptr);
                      return;
                  }
                  auto m = std::dynamic_pointer_cast<engine::Material>(HostServices::loadAsset("material", name));
                  if (!m) throw core::Error("material: no material named '" + name + "' in the bundle \"material\"");
                  g->setMaterial(std::move(m));
              },
              false);
    // The getter and the setter look for components in the same order, SpriteRenderer, TextMesh,
    // then Graphic. Keep them alike, or a script could read back a colour from a different
    // component than the one it wrote.
    W::RegVar("color",
              [](Info&) {
                  SceneObject& o = ownObject();
                  if (auto* r = o.GetComponent<engine::SpriteRenderer>()) return W::Out(r->color);
                  if (auto* m = o.GetComponent<engine::TextMesh>()) return W::Out(m->color);
                  auto* g = o.GetComponent<engine::Graphic>();
                  if (g == nullptr) throw core::Error("'" + o.name() + "' has nothing coloured");
                  W::Out(g->color());
              },
              [](Info&) {
                  const core::Value v = W::LuaToParams(-1).value_or(core::Values{}).at(0);
                  if (v.kind() != core::ValueKind::Color) throw core::Error("color: a Color expected");
                  const core::Color c = v.raw<core::Color>();
                  SceneObject& o = ownObject();
                  if (auto* r = o.GetComponent<engine::SpriteRenderer>()) {
                      r->color = c;
                  } else if (auto* m = o.GetComponent<engine::TextMesh>()) {
                      m->color = c;
                  } else if (auto* g = o.GetComponent<engine::Graphic>()) {
                      g->setColor(c);
                  } else {
                      throw core::Error("'" + o.name() + "' has nothing coloured");
                  }
              },
              false);
}

} // namespace

// Both classes must be in the type registry before this runs. They are looked up before either is
// opened, so a missing one throws with nothing registered. Each BeginInstances needs its EndClass
// before the next class is opened, since the registrations in between do not name their class.
void ManualMembers::Register() {
    const core::TypeRegistry& registry = core::TypeRegistry::instance();
    const core::ClassInfo* transform = registry.find<engine::Transform>();
    const core::ClassInfo* component = registry.find<engine::Component>();
    if (transform == nullptr || component == nullptr) throw core::Error("ManualMembers: Transform or Component is not registered");
    ManualWrap::BeginInstances(*transform);
    registerTransform();
    ManualWrap::EndClass();
    ManualWrap::BeginInstances(*component);
    registerComponent();
    ManualWrap::EndClass();
}

} // namespace hearth::host
