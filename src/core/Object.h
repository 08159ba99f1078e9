#pragma once
// The base of every host object that scripts or prefabs can reach.
//
// Plain objects (byte buffers, connections, ...) are shared-owned: whoever holds a reference keeps them alive.
// Engine objects (scene objects, components, assets) are owned by the engine; everyone else holds a weak
// reference, and a destroyed engine object is "missing" even while memory for it still exists.
#include <memory>

namespace hearth::core {

class ClassInfo;

class Object : public std::enable_shared_from_this<Object> {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    // Engine objects answer true: references from outside the engine are weak.
    virtual bool isEngineOwned() const { return false; }
    // False once an engine object was destroyed; plain objects are alive while referenced.
    virtual bool isAlive() const { return true; }

    // The registered class of the object's dynamic type (walking up to the nearest registered base), or
    // nullptr when neither the type nor any base was registered. Cached per dynamic type.
    const ClassInfo* hostClass() const;

private:
    mutable const ClassInfo* cachedClass_ = nullptr;
};

// A reference to a host object as values carry it: strong for plain objects, weak for engine objects.
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(std::shared_ptr<Object> object);

    // The object, or nullptr when there is none or it is missing (destroyed or freed).
    Object* get() const {
        if (strong_) return strong_.get();
        if (raw_ == nullptr || weak_.expired() || !raw_->isAlive()) return nullptr;
        return raw_;
    }
    std::shared_ptr<Object> lock() const;
    // True when this reference was made from an object that is now missing.
    bool isMissing() const { return raw_ != nullptr && get() == nullptr; }
    // The address the reference was made from, alive or not; identity for caches, never dereferenced.
    const Object* identity() const { return raw_; }
    explicit operator bool() const { return get() != nullptr; }

    template <class T> T* as() const { return dynamic_cast<T*>(get()); }

    friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return a.raw_ == b.raw_; }

private:
    std::shared_ptr<Object> strong_;
    std::weak_ptr<Object> weak_;
    Object* raw_ = nullptr;
};

} // namespace hearth::core
