/*
 * Ties a scene object to a Lua table: Init asks the script side for an instance of the module,
 * keeps it in inst, and later calls pass that table and a function name to the script dispatcher.
 * Without inst those calls do nothing, so Init must have succeeded first. Life-cycle steps,
 * per-frame calls and widget events all take this path. The binding helpers find or add components
 * on this object or its children, and LuaExtend offers similar access starting from another
 * component.
 */
#include "host/LuaComponent.h"

#include "bridge/LuaName.h"
#include "core/CaseFold.h"
#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "engine/object/LifeCycle.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UIEvent.h"
#include "host/HostServices.h"
#include "host/LuaManager.h"

namespace hearth::host {

namespace {

// The widget's event object, read through the registry: widgets of any layer register it under its name.
std::shared_ptr<engine::UIEvent> eventOf(core::Object& widget, const char* eventName) {
    // A widget without class information is reported by the same error as one whose class lacks
    // the event.
    const core::ClassInfo* cls = widget.hostClass();
    const core::Property* p = cls ? cls->findProperty(eventName) : nullptr;
    if (!p) {
        throw core::Error(std::string("'") + (cls ? cls->fullName() : "object") + "' has no event '" + eventName + "'");
    }
    core::Value v = p->read(&widget);
    auto* event = v.as<engine::UIEvent>();
    if (!event) throw core::Error(std::string("'") + eventName + "' is not a widget event");
    // The aliasing constructor points at the event but shares ownership of the object behind it,
    // so the event outlives the local value v.
    return std::shared_ptr<engine::UIEvent>(v.objectRef().lock(), event);
}

// The script may answer with a type name or with a table that carries it in "__fullname". Other
// answers, and names the registry does not know, give null.
const core::ClassInfo* typeFromAnswer(const core::Value& answer) {
    auto& registry = core::TypeRegistry::instance();
    if (answer.isString()) return registry.find(answer.asText());
    if (answer.isTable()) {
        core::Value name = answer.asTable()->get("__fullname");
        if (name.isString()) return registry.find(name.asText());
    }
    return nullptr;
}

} // namespace

void LuaComponent::Awake() {
    // A component may wake before the script host. By default callFunction returns none until the
    // host is up, and Init would then destroy this component, so the manager is started first.
    if (!LuaManager::Instance()) {
        engine::SceneObject* host = engine::SceneObject::Find("LuaManager");
        LuaManager* manager = host ? host->GetComponent<LuaManager>() : nullptr;
        if (!manager)
            throw core::Error("a script component woke without the script host: the boot scene needs a scene object "
                              "\"LuaManager\" carrying its manager");
        manager->Init();
    }
    // A component with no module set waits for an explicit Init; one that already has its table is
    // left alone.
    if (moduleName && !inst) Init();
}

void LuaComponent::Start() { Call("_Start"); }
void LuaComponent::OnDestroy() { Call("_OnDestroy"); }

std::string LuaComponent::GetDefaultName() const {
    const std::string& name = sceneObject().name();
    // Cuts at the last "(Clone)", together with what follows it: "Shop(Clone)" gives "Shop", and
    // "Shop(Clone)(Clone)" gives "Shop(Clone)".
    const auto clone = name.rfind("(Clone)");
    return clone == std::string::npos ? name : name.substr(0, clone);
}

core::TableRef LuaComponent::Init() {
    // Repeated calls return the same table, so "_Awake" is not sent again once the table exists.
    if (inst) return inst;
    if (!moduleName) moduleName = "Component";
    std::string module = *moduleName;
    // An unset module has become "Component" above, while an empty one or "DEFAULT" takes the
    // object's name. The name goes into a local, so moduleName keeps what was set.
    if (module.empty() || module == "DEFAULT") module = GetDefaultName();
    std::optional<core::Values> made = HostServices::CallMain(
        {core::Value("Component"), core::Value("New"), core::Value(module), core::Value(shared_from_this())});
    if (!made) {
        // No answer at all removes the component. As inst is still null, its OnDestroy then calls
        // no script.
        engine::LifeCycle::Destroy(this);
        return nullptr;
    }
    // An answer whose first value is not a table leaves inst null but keeps the component, so a
    // later Init asks again.
    inst = !made->empty() && made->front().isTable() ? made->front().asTable() : nullptr;
    // inst must be set before this, because classCall returns early without it.
    if (inst) Call("_Awake");
    return inst;
}

// Puts the dispatcher's three leading arguments before the values: Call("_Start") sends
// "ClassCall", the table and "_Start" to "MainCall".
std::optional<core::Values> LuaComponent::classCall(const std::string& funcName, const core::Values& values) {
    if (!inst) return std::nullopt;
    core::Values args;
    args.reserve(3 + values.size());
    args.emplace_back("ClassCall");
    args.emplace_back(inst);
    args.emplace_back(funcName);
    args.insert(args.end(), values.begin(), values.end());
    return HostServices::CallMain(args);
}

void LuaComponent::Call(const std::string& funcName) { classCall(funcName, {}); }

// Works like Call but keeps its argument values between frames: slot 0 holds "ClassCall", slot 1
// the table, slot 2 the function name. The name is rebuilt only when it differs from the last one.
void LuaComponent::frameCall(const std::string& funcName) {
    if (!inst) return;
    if (frameArgs_[0].isNil()) frameArgs_[0] = core::Value("ClassCall");
    if (!frameArgs_[2].isString() || frameArgs_[2].asText() != funcName) frameArgs_[2] = core::Value(funcName);
    frameArgs_[1] = core::Value(inst);
    // The destructor empties the table slot on return and also when a script error is thrown, so
    // the argument array does not hold the table between calls.
    struct Release {
        core::Value& table;
        ~Release() { table = core::Value(); }
    } release{frameArgs_[1]};
    HostServices::InvokeMain(frameArgs_, 3);
}

void LuaComponent::frameCall(const bridge::LuaName& funcName) {
    if (inst) HostServices::ClassCall(inst, funcName);
}

void LuaComponentWithLateUpdate::LateUpdate() {
    // One name shared by all components of this class, built at the first LateUpdate.
    static const bridge::LuaName lateUpdate("LateUpdate");
    frameCall(lateUpdate);
}

core::TableRef LuaComponent::Bind(engine::SceneObject* go, const std::optional<std::string>& module) {
    if (!go) return nullptr;
    // An existing component keeps its own module, and the one passed in is ignored.
    if (auto* existing = go->GetComponent<LuaComponent>()) return existing->Init();
    auto* component = go->AddComponent<LuaComponent>();
    component->moduleName = module;
    // The module is set only after the component is added, so Init is called here and does not
    // rely on Awake. With no module it falls back to "Component".
    return component->Init();
}

engine::Component* LuaComponent::SubGet(const std::string& typeName) { return SubGet(static_cast<engine::Component*>(nullptr), typeName); }

engine::Component* LuaComponent::SubGet(const std::string& childPath, const std::string& typeName) {
    engine::Transform* child = transform()->Find(childPath);
    return SubGet(child, typeName);
}

// Returns the component if the object has it, and otherwise adds it. The type name is looked up in
// the registry first, and the scripts are asked only when that fails.
engine::Component* LuaComponent::SubGet(engine::Component* place, const std::string& typeName) {
    // A null place stands for this component's own object.
    if (!place) place = transform();
    engine::SceneObject& go = place->sceneObject();
    if (engine::Component* found = go.GetComponent(typeName)) return found;
    const core::ClassInfo* type = core::TypeRegistry::instance().find(typeName);
    if (!type) {
        std::optional<core::Values> answer = HostServices::CallMain({core::Value("ClassType"), core::Value(typeName)});
        // No answer at all is an error, whereas an empty or unusable answer makes SubGet return
        // null.
        if (!answer) throw core::Error("SubGet: \"ClassType\" gave no answer for the type " + typeName);
        if (!answer->empty()) type = typeFromAnswer(answer->front());
    }
    if (!type) return nullptr;
    // Adds by the registry's full name, since the scripts may have mapped typeName to a type with
    // another name.
    return go.AddComponent(type->fullName());
}

core::TableRef LuaComponent::GetChild(const std::string& childPath, const std::optional<std::string>& module) {
    engine::Transform* child = transform()->Find(childPath);
    return child ? Bind(&child->sceneObject(), module) : nullptr;
}

core::TableRef LuaComponent::GetChildRecursive(const std::string& childName, const std::optional<std::string>& module) {
    engine::SceneObject* child = RecursiveFindChild(transform(), childName);
    return child ? Bind(child, module) : nullptr;
}

// Searches depth first, ignoring case, and does not test the parent itself. A child's whole
// subtree comes before its next sibling: with children A and "icon", an "Icon" below A is the one
// returned.
engine::SceneObject* LuaComponent::RecursiveFindChild(engine::Transform* parent, const std::string& childName) {
    if (!parent) return nullptr;
    for (int i = 0; i < parent->childCount(); ++i) {
        engine::Transform* child = parent->GetChild(i);
        if (core::equalIgnoringCase(child->sceneObject().name(), childName)) return &child->sceneObject();
        if (engine::SceneObject* found = RecursiveFindChild(child, childName)) return found;
    }
    return nullptr;
}

// Shared by the listener methods below: finds the widget's event by name and adds a callable that
// forwards to this component's table. An object without that event raises an error.
void LuaComponent::listen(const core::Value& widget, const char* eventName, const std::string& funcName,
                          bool withTransform) {
    core::Object* object = widget.asObject();
    if (!object) return; // a missing widget adds nothing
    std::shared_ptr<engine::UIEvent> event = eventOf(*object, eventName);
    core::ObjectRef self(shared_from_this());
    core::ObjectRef source(object->shared_from_this());
    event->AddListener(std::make_shared<core::NativeCallable>([self, source, funcName, withTransform](const core::Values& v) {
        auto* component = self.as<LuaComponent>();
        // Checked at each event, since the component may be gone or without a table by then.
        if (!component || !component->inst) return core::Values{};
        core::Values values;
        // At most one value of the event is passed on.
        if (!v.empty()) values.push_back(v.front());
        if (withTransform) {
            auto* c = source.as<engine::Component>();
            // The handler gets the transform after the event's value, or nil when the source is
            // not available as a component.
            values.emplace_back(c ? core::Value(std::static_pointer_cast<core::Object>(c->transform()->shared_from_this()))
                                  : core::Value());
        }
        component->classCall(funcName, values);
        return core::Values{};
    }));
}

// Of these listeners, the toggle's alone also receives the widget's transform, which tells the
// handler which toggle changed.
void LuaComponent::TogAddListener(const core::Value& toggle, const std::string& funcName) {
    listen(toggle, "onValueChanged", funcName, true);
}
void LuaComponent::InputAddChangedListener(const core::Value& input, const std::string& funcName) {
    listen(input, "onValueChanged", funcName, false);
}
void LuaComponent::InputAddEndEditListener(const core::Value& input, const std::string& funcName) {
    listen(input, "onEndEdit", funcName, false);
}
void LuaComponent::SliderAddListener(const core::Value& slider, const std::string& funcName) {
    listen(slider, "onValueChanged", funcName, false);
}
void LuaComponent::ScrollRectAddListener(const core::Value& scroll, const std::string& funcName) {
    listen(scroll, "onValueChanged", funcName, false);
}

void LuaCallback::Call(const std::string& state) {
    // Without a function the call does nothing; otherwise the function gets this object's
    // transform and the state text.
    if (!func) return;
    func->call({core::Value(std::static_pointer_cast<core::Object>(transform()->shared_from_this())), core::Value(state)});
}

LuaComponent* LuaExtend::AddLuaComponent(engine::Component* component, const std::string& module) {
    if (!component) throw core::Error("AddLuaComponent needs a component");
    engine::SceneObject& go = component->sceneObject();
    // An existing component is returned as it is: module is ignored and Init is not called.
    if (auto* existing = go.GetComponent<LuaComponent>()) return existing;
    auto* added = go.AddComponent<LuaComponent>();
    added->moduleName = module;
    added->Init();
    return added;
}

std::optional<core::Values> LuaExtend::CallLua(engine::Component* component, const std::string& funcName,
                                               const core::Values& args) {
    if (!component) return std::nullopt;
    auto* lc = component->sceneObject().GetComponent<LuaComponent>();
    if (!lc || !lc->inst) return std::nullopt;
    // A function the table lacks ends the call quietly, before the arguments are counted and
    // before the dispatcher is involved.
    if (lc->inst->get(funcName).isNil()) return std::nullopt;
    // Six arguments are the limit, so "MainCall" gets at most nine values with the three leading
    // ones; more are logged and the call is dropped.
    if (args.size() > 6) {
        HostServices::LogError("CallLua args error!");
        return std::nullopt;
    }
    core::Values call{core::Value("ClassCall"), core::Value(lc->inst), core::Value(funcName)};
    call.insert(call.end(), args.begin(), args.end());
    return HostServices::CallMain(call);
}

namespace {
const core::Registration registration([](core::TypeRegistry& r) {
    using engine::Component;
    // The three SubGet overloads share one script name, and the casts pick the C++ function meant
    // by each entry.
    core::ClassBuilder<LuaComponent>(r, "LuaComponent")
        .base<engine::Behaviour>()
        .constructor<>()
        .field("inst", &LuaComponent::inst)
        .notCopied("inst") // a copy gets a table of its own when it wakes
        .field("moduleName", &LuaComponent::moduleName)
        .staticMethod("Bind", &LuaComponent::Bind)
        .method("Init", &LuaComponent::Init)
        .method("Call", &LuaComponent::Call)
        .method("SubGet", static_cast<Component* (LuaComponent::*)(const std::string&)>(&LuaComponent::SubGet))
        .method("SubGet", static_cast<Component* (LuaComponent::*)(const std::string&, const std::string&)>(&LuaComponent::SubGet))
        .method("SubGet", static_cast<Component* (LuaComponent::*)(Component*, const std::string&)>(&LuaComponent::SubGet))
        .method("GetChild", &LuaComponent::GetChild)
        .method("GetChildRecursive", &LuaComponent::GetChildRecursive)
        .method("TogAddListener", &LuaComponent::TogAddListener)
        .method("InputAddChangedListener", &LuaComponent::InputAddChangedListener)
        .method("InputAddEndEditListener", &LuaComponent::InputAddEndEditListener)
        .method("SliderAddListener", &LuaComponent::SliderAddListener)
        .method("ScrollRectAddListener", &LuaComponent::ScrollRectAddListener)
        .method("PlaySpineAni", &LuaComponent::PlaySpineAni)
        .method("SpineAddUserEvent", &LuaComponent::SpineAddUserEvent);
    // Adds no members of its own: scripts reach the inherited ones through the base registration.
    core::ClassBuilder<LuaComponentWithLateUpdate>(r, "LuaComponentWithLateUpdate").base<LuaComponent>().constructor<>();
    core::ClassBuilder<LuaCallback>(r, "LuaCallback")
        .base<engine::Behaviour>()
        .constructor<>()
        .field("func", &LuaCallback::func)
        .method("Call", &LuaCallback::Call)
        .reflectionOnly();
    core::ClassBuilder<LuaExtend>(r, "LuaExtend")
        .staticMethod("AddLuaComponent", &LuaExtend::AddLuaComponent)
        .staticMethod("CallLua", &LuaExtend::CallLua)
        .reflectionOnly();
});
} // namespace

} // namespace hearth::host
