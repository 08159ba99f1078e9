#pragma once
// A string-keyed dictionary of objects scripts keep host objects in (the object counterpart of the string
// dictionary Util hands out). A destroyed object reads back as nil.
#include <map>
#include <string>
#include <vector>

#include "core/Value.h"

namespace hearth::engine {

class ObjectDictionary : public core::Object {
public:
    int count() const { return static_cast<int>(entries_.size()); }
    // Nil for a key that is absent.
    core::Value get(const std::string& key) const;
    void set(const std::string& key, const core::Value& object);
    // Throws core::Error naming the key when it is present already.
    void Add(const std::string& key, const core::Value& object);
    bool ContainsKey(const std::string& key) const { return entries_.count(key) != 0; }
    bool Remove(const std::string& key) { return entries_.erase(key) != 0; }
    void Clear() { entries_.clear(); }
    std::vector<std::string> keys() const;

private:
    std::map<std::string, core::Value> entries_;
};

} // namespace hearth::engine
