/*
 * Keeps an ordered, zero-based list of objects for scripts, where nil and duplicates are allowed.
 * Methods that take an index check it before touching the vector, and values are checked before
 * they are stored, so a refused call leaves the list as it was. A destroyed object reads back as
 * nil but keeps its slot, so the indices after it do not shift.
 */
#include "engine/object/ObjectList.h"

#include "core/ClassBuilder.h"
#include "core/Error.h"

namespace hearth::engine {

core::Value ObjectList::checked(const core::Value& object, const char* operation) {
    if (!object.isNil() && !object.isObject())
        throw core::Error(std::string("ObjectList.") + operation + ": holds objects only, not " + object.toString());
    return object;
}

// The limit is exclusive and set by the caller: with 3 items, get accepts 0 to 2, while Insert
// passes 4 and accepts 0 to 3.
void ObjectList::checkIndex(int index, int limit, const char* operation) const {
    if (index < 0 || index >= limit)
        throw core::Error(std::string("ObjectList.") + operation + ": index " + std::to_string(index) +
                          " is outside 0.." + std::to_string(limit - 1));
}

core::Value ObjectList::get(int index) const {
    checkIndex(index, count(), "get_Item");
    const core::Value& v = items_[static_cast<std::size_t>(index)];
    return v.isNilOrMissing() ? core::Value() : v;
}

void ObjectList::set(int index, const core::Value& object) {
    checkIndex(index, count(), "set_Item");
    items_[static_cast<std::size_t>(index)] = checked(object, "set_Item");
}

void ObjectList::Add(const core::Value& object) { items_.push_back(checked(object, "Add")); }

void ObjectList::Insert(int index, const core::Value& object) {
    // An index equal to the count is valid here and appends.
    checkIndex(index, count() + 1, "Insert");
    items_.insert(items_.begin() + index, checked(object, "Insert"));
}

void ObjectList::RemoveAt(int index) {
    checkIndex(index, count(), "RemoveAt");
    items_.erase(items_.begin() + index);
}

int ObjectList::IndexOf(const core::Value& object) const {
    // Objects match by identity, not by content. Nil is searched for as a null pointer, so it
    // finds the first nil slot.
    const core::Object* wanted = object.isObject() ? object.objectRef().identity() : nullptr;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const core::Object* here = items_[i].isObject() ? items_[i].objectRef().identity() : nullptr;
        if (here == wanted) return static_cast<int>(i);
    }
    return -1;
}

// Takes out the first match only: removing a from [a, b, a] leaves [b, a].
bool ObjectList::Remove(const core::Value& object) {
    const int i = IndexOf(object);
    if (i < 0) return false;
    items_.erase(items_.begin() + i);
    return true;
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<ObjectList>(r, "ObjectList")
        .constructor<>()
        .property("Count", &ObjectList::count)
        .method("get_Item", &ObjectList::get)
        .method("set_Item", &ObjectList::set)
        .method("Add", &ObjectList::Add)
        .method("Insert", &ObjectList::Insert)
        .method("RemoveAt", &ObjectList::RemoveAt)
        .method("Remove", &ObjectList::Remove)
        .method("IndexOf", &ObjectList::IndexOf)
        .method("Contains", &ObjectList::Contains)
        .method("Clear", &ObjectList::Clear);
});

} // namespace hearth::engine
