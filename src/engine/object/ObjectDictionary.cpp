/*
 * Keeps script values under string keys, with one check on both ways in, so that only nil or
 * objects are stored. A destroyed object is hidden when read but its entry stays, so it still
 * counts in Count and Keys until removed.
 */
#include "engine/object/ObjectDictionary.h"

#include "core/ClassBuilder.h"
#include "core/Error.h"

namespace hearth::engine {

namespace {
core::Value checked(const core::Value& object, const char* operation) {
    if (!object.isNil() && !object.isObject())
        throw core::Error(std::string("ObjectDictionary.") + operation + ": holds objects only, not " + object.toString());
    return object;
}
} // namespace

core::Value ObjectDictionary::get(const std::string& key) const {
    const auto it = entries_.find(key);
    // Nil has three causes here: no such key, a stored nil, or an object now gone. ContainsKey
    // tells the first from the others.
    if (it == entries_.end() || it->second.isNilOrMissing()) return {};
    return it->second;
}

// The right side is evaluated first, so a rejected value throws before the key is created.
void ObjectDictionary::set(const std::string& key, const core::Value& object) { entries_[key] = checked(object, "set_Item"); }

void ObjectDictionary::Add(const std::string& key, const core::Value& object) {
    // emplace leaves the existing entry untouched when the key is taken, even if it holds nil.
    if (!entries_.emplace(key, checked(object, "Add")).second)
        throw core::Error("ObjectDictionary.Add: the key '" + key + "' is already present");
}

std::vector<std::string> ObjectDictionary::keys() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& [k, v] : entries_) out.push_back(k);
    return out;
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<ObjectDictionary>(r, "ObjectDictionary")
        .constructor<>()
        .property("Count", &ObjectDictionary::count)
        .property("Keys", &ObjectDictionary::keys)
        .method("get_Item", &ObjectDictionary::get)
        .method("set_Item", &ObjectDictionary::set)
        .method("TryGetValue", &ObjectDictionary::get)
        .method("Add", &ObjectDictionary::Add)
        .method("ContainsKey", &ObjectDictionary::ContainsKey)
        .method("Remove", &ObjectDictionary::Remove)
        .method("Clear", &ObjectDictionary::Clear);
});

} // namespace hearth::engine
