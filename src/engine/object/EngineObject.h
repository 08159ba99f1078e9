#pragma once
// The base of everything the engine owns: scene objects, components, assets. Scripts and host code hold
// weak references (core::ObjectRef); once destroyed, an object is "missing" to them even while memory for it
// still exists.
#include <string>

#include "core/Object.h"

namespace hearth::engine {

class EngineObject : public core::Object {
public:
    bool isEngineOwned() const override { return true; }
    bool isAlive() const override { return !destroyed_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    bool destroyed() const { return destroyed_; }

protected:
    // Called by whoever owns the object when it goes away for good; after it every weak reference is missing.
    void markDestroyed() { destroyed_ = true; }

private:
    std::string name_;
    bool destroyed_ = false;
};

} // namespace hearth::engine
