/*
 * Finds an object's class through the type registry and remembers it, and makes references that
 * hold engine-owned objects weakly and the rest strongly.
 */
#include "core/Object.h"

#include "core/TypeRegistry.h"

namespace hearth::core {

const ClassInfo* Object::hostClass() const {
    // A miss leaves the field null, so the next call asks again.
    if (cachedClass_ == nullptr) cachedClass_ = TypeRegistry::instance().findDynamic(*this);
    return cachedClass_;
}

ObjectRef::ObjectRef(std::shared_ptr<Object> object) {
    if (!object) return;
    raw_ = object.get();
    if (object->isEngineOwned())
        weak_ = object;
    else
        strong_ = std::move(object);
}

std::shared_ptr<Object> ObjectRef::lock() const {
    if (strong_) return strong_;
    if (raw_ == nullptr) return nullptr;
    auto p = weak_.lock();
    if (p && !p->isAlive()) return nullptr;
    return p;
}

} // namespace hearth::core
