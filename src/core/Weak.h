#pragma once
// A typed pointer that knows when its object is gone. It holds the object's address and a weak reference to
// it; get() answers null once the object was freed or, for an engine object, destroyed (Object::isAlive).
// The address is read only while the weak reference holds, so a handle to freed memory is never followed.
//
// For lists the engine keeps of its own objects (components that are on, the parts of a scene object, pairs
// of colliders): an entry whose object went away without telling the list is recognised and skipped. Values
// that scripts carry use ObjectRef instead, which also keeps plain objects alive.
#include <memory>

#include "core/Object.h"

namespace hearth::core {

template <class T> class Weak {
public:
    Weak() = default;
    // `object` may be null. An object no shared pointer owns (not made with make_shared) counts as gone.
    explicit Weak(T* object) : raw_(object) {
        if (object) weak_ = object->weak_from_this();
    }

    // The object, or null when there is none or it is gone.
    T* get() const {
        if (raw_ == nullptr || weak_.expired() || !raw_->isAlive()) return nullptr;
        return raw_;
    }
    explicit operator bool() const { return get() != nullptr; }
    bool expired() const { return get() == nullptr; }

    // The address the handle was made from, alive or not: identity for lookups, never dereferenced.
    const T* identity() const { return raw_; }
    bool is(const T* object) const { return raw_ == object; }

private:
    T* raw_ = nullptr;
    std::weak_ptr<const Object> weak_;
};

} // namespace hearth::core
